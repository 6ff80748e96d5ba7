// The --model-info report: what the loader made of a model file, in a fixed line format
// that model authors and tests compare against.
#include "models/model_info.h"

// Counts only faces with exactly three vertices, the ones the drawing code can emit; vertex counts
// of 3, 4, 3 report 3 faces but 2 triangles.
static int32_t model_info_triangles(const model_record *m)
{
    int32_t n = 0;
    for (int32_t i = 0; i < m->face_total; i++)
        n += m->faces[i].vertex_count == 3;
    return n;
}

// Starts with a space and ends without a newline, so calls chain onto one material line; c must
// hold four floats.
static void model_info_colour(FILE *out, const char *label, const float *c)
{
    fprintf(out, " %s %.6f %.6f %.6f %.6f", label, c[0], c[1], c[2], c[3]);
}

int model_info_print(const model_record *m, FILE *out)
{
    fprintf(out, "vertices %d\n", (int)m->vertex_total);
    fprintf(out, "normals %d\n", (int)m->normal_total);
    fprintf(out, "faces %d\n", (int)m->face_total);
    fprintf(out, "triangles %d\n", (int)model_info_triangles(m));
    fprintf(out, "materials %d\n", (int)m->material_total);
    // Each axis gives its minimum, then its maximum.
    fprintf(out, "extents %.6f %.6f %.6f %.6f %.6f %.6f\n", m->min_x, m->max_x, m->min_y, m->max_y,
            m->min_z, m->max_z);
    for (int32_t i = 0; i < m->material_total; i++) {
        const material_record *mat = &m->materials[i];
        fprintf(out, "material %d %s", (int)i, mat->name);
        model_info_colour(out, "ambient", mat->ambient);
        model_info_colour(out, "diffuse", mat->diffuse);
        model_info_colour(out, "specular", mat->specular);
        fprintf(out, " shininess %.6f illum %d\n", mat->shininess, (int)mat->illum);
    }
    // The fprintf results above go unchecked: ferror catches a write that already failed, and
    // fflush forces out buffered text so a late failure also returns 1.
    return ferror(out) || fflush(out) != 0 ? 1 : 0;
}
