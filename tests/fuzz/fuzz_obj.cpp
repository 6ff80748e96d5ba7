// libFuzzer harness for the OBJ/MTL reader: the input is an OBJ file and, after the
// marker line "@@mtl@@", the material library it uses. Every face that the loader says
// is drawable is followed to its vertices, normals and material, so the sanitizers see
// any index that leaves the arrays.
#include "models/model.h"
#include "support/paths.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

static const char FUZZ_MARKER[] = "\n@@mtl@@\n";
static char fuzz_dir[64];

static void fuzz_remove_dir()
{
    std::string base = fuzz_dir;
    unlink((base + "/m.obj").c_str());
    unlink((base + "/m.mtl").c_str());
    rmdir(fuzz_dir);
}

static int fuzz_setup()
{
    strcpy(fuzz_dir, "/tmp/pelmora_fuzz_obj_XXXXXX");
    if (!mkdtemp(fuzz_dir))
        abort();
    atexit(fuzz_remove_dir);
    str_copy(object_dir_location, (std::string(fuzz_dir) + "/").c_str(), sizeof object_dir_location);
    return 1;
}

static void fuzz_write(const char *name, const char *data, size_t size)
{
    std::string path = std::string(fuzz_dir) + "/" + name;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        abort();
    if (size && fwrite(data, 1, size, f) != size)
        abort();
    fclose(f);
}

// Reads every value a drawn face points at; traps on an index outside the arrays.
static float fuzz_touch(const model_record *m)
{
    float sum = 0.0f;
    for (int32_t i = 0; i < m->face_total; i++) {
        const face_record *f = &m->faces[i];
        if (f->vertex_count < 0 || f->vertex_count > 3)
            __builtin_trap();
        if (f->material < -1 || f->material >= m->material_total)
            __builtin_trap();
        if (f->material >= 0)
            sum += m->materials[f->material].diffuse[0];
        if (f->vertex_count != 3)
            continue;
        for (int c = 0; c < 3; c++) {
            if (f->vertex[c] < 0 || f->vertex[c] >= m->vertex_total || f->normal[c] < 0 ||
                f->normal[c] >= m->normal_total)
                __builtin_trap();
            for (int k = 0; k < 3; k++)
                sum += m->vertices[3 * f->vertex[c] + k] + m->normals[3 * f->normal[c] + k];
        }
    }
    for (int32_t i = 0; i < m->material_total; i++)
        if (memchr(m->materials[i].name, 0, sizeof m->materials[i].name) == nullptr)
            __builtin_trap();
    return sum;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int ready = fuzz_setup();
    (void)ready;
    const char *text = (const char *)data;
    const char *marker = (const char *)memmem(text, size, FUZZ_MARKER, sizeof FUZZ_MARKER - 1);
    size_t obj_size = marker ? (size_t)(marker - text) : size;
    std::string obj(text, obj_size);
    if (marker) {
        // A library part is only read when the model names it.
        if (obj.find("mtllib") == std::string::npos)
            obj.insert(0, "mtllib m.mtl\n");
        const char *mtl = marker + sizeof FUZZ_MARKER - 1;
        fuzz_write("m.mtl", mtl, size - (size_t)(mtl - text));
    } else {
        unlink((std::string(fuzz_dir) + "/m.mtl").c_str());
    }
    fuzz_write("m.obj", obj.data(), obj.size());
    model_record m;
    if (model_load("m.obj", &m, 1.0f) == 0) {
        volatile float sink = fuzz_touch(&m);
        (void)sink;
    }
    model_unload(&m);
    return 0;
}
