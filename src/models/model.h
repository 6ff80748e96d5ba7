// The model table: OBJ models with their MTL materials, loaded once by file name, and
// the built-in bevelled cube that stands in as model 0 for every model that cannot load.
// Loading is plain file reading; drawing (display lists) lives in model_draw.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int MAX_MODELS = 255;

struct face_record {
    int32_t vertex_count;   // references read, 0..3; only 3 is drawn
    int32_t vertex[3];
    int32_t normal[3];
    int32_t material;       // index into the model's materials, -1 none
};

struct material_record {
    char name[24];
    float shininess;
    float ambient[4];
    float diffuse[4];
    float specular[4];
    int32_t illum;
};

struct model_record {
    float *vertices;
    int32_t vertex_total;
    float *normals;
    int32_t normal_total;
    face_record *faces;
    int32_t face_total;
    material_record *materials;
    int32_t material_total;
    uint32_t display_list;
    int32_t display_list_built;
    float min_x, max_x, min_y, max_y, min_z, max_z;
    char file_name[256];
    // An icon tile (file_name "icon:NAME", see model_icon.h) carries the icon's picture
    // on its top face: its texture in the context that drew it last, and the size in
    // pixels of the picture uploaded (0 none yet). Other models leave these 0.
    int32_t icon_tile;
    uint32_t icon_texture;
    int32_t icon_texture_size;
};

extern model_record models[MAX_MODELS];
extern int32_t models_total;

// Every array of the loader and of the default object is allocated, grown and shrunk
// through this hook (realloc(nullptr, n) allocates) and released with free(). Tests swap
// it to make the Nth allocation fail; model_realloc_default restores it.
extern void *(*model_realloc)(void *block, size_t size);
void *model_realloc_default(void *block, size_t size);

// Room of one path: object_dir_location + file_name must fit (at most 259 characters),
// and so must the path of the material library.
constexpr int MODEL_PATH_SIZE = 260;
// Longest piece of text read as one line; a longer line is read as several lines.
constexpr int MODEL_LINE_MAX = 998;

// Frees the models in use, then rebuilds the table with the default object as model 0.
void model_init();
int32_t model_return_model_id(const char *file_name);
// Reads object_dir_location + file_name. 0 success, 1 failure (no such regular file, a
// FIFO, device, socket or folder, a file larger than READ_FILE_MODEL_CAP, a path longer
// than MODEL_PATH_SIZE - 1, memory ran out); on failure nothing is kept and the record is
// left empty. The record's old contents are not read (it may be garbage). A material
// library larger than READ_FILE_LIBRARY_CAP or no regular file is not read (no materials).
//
// Text is read in lines of at most MODEL_LINE_MAX bytes (the line break included);
// a NUL byte ends the visible text of its line, and a line break of CR LF counts as
// one. Numbers are read as strtod reads them in the C locale (leading "+", hex, inf,
// nan; overflow gives inf); on a "v " or "vn " line reading stops at the first token
// that is no number, and the numbers not read are 0. Tokens are separated by spaces
// or tabs. A face reference is vertex, vertex/texture, vertex/texture/normal or
// vertex//normal; reading a face stops at a token that does not start with an integer.
//
// Faults mended so that drawing never leaves the arrays:
// - a face with any vertex index outside the vertex array is kept with vertex_count 0;
// - a face with three valid vertices of which any normal index is missing (plain
//   "f 1 2 3" or "f 1/1 2/2 3/3") or outside the normal array gets a flat normal, the
//   normalised cross product (v1 - v0) x (v2 - v0), or (0, 0, 1) for a degenerate
//   face, appended to the normal array after the normals read from the file (so
//   normal_total counts them too); all three of its normal indexes point at it;
// - material names are cut to 23 characters on both sides ("newmtl " and "usemtl "),
//   so longer names still find their material when their first 23 characters differ.
// - a face line with fewer than three references is never drawn and is not kept, except
//   the first one with a material while every face kept before it has none (its material
//   change still turns later material-less faces the lighter grey when drawn);
// After success every face with vertex_count 3 has vertex and normal indexes inside
// the model's arrays and a material of -1 or inside the material array. Faces with
// vertex_count below 3 are never drawn; their indexes are as read (-1 where absent).
int32_t model_load(const char *file_name, model_record *m, float scale);
int32_t material_load(const char *path, material_record **out);
int32_t material_search(const material_record *materials, int32_t material_total, const char *name);
void material_clear(material_record *m);
float material_float_to_value(const char *text);
void material_unload(material_record *materials);
// Frees the arrays and leaves the record empty (pointers null, totals 0), so a second
// call is harmless.
void model_unload(model_record *m);
void model_unload_models();
int32_t model_load_default_object();
