// The icon tile's plaque, built in code: a rounded square slab whose flat top faces up
// (+z, towards the viewer as every model's front does), with smooth rounded sides.
#include "models/model_icon.h"
#include "support/paths.h"

#include <cmath>
#include <cstring>

// Points on each rounded corner, and the ring of the outline they make.
static const int ICON_CORNER_STEPS = 6;
static const int ICON_RING = 4 * ICON_CORNER_STEPS;
static const float ICON_CORNER_RADIUS = 0.7f;

// Vertices: the top ring, the bottom ring, the top and bottom centres.
// Normals: one outward normal per ring point, then up and down.
static const int ICON_VERTICES = 2 * ICON_RING + 2;
static const int ICON_NORMALS = ICON_RING + 2;
static const int ICON_FACES = 4 * ICON_RING; // top fan, bottom fan, two per side quad

const char *model_icon_name(const char *file_name)
{
    if (!file_name || strncmp(file_name, MODEL_ICON_PREFIX, MODEL_ICON_PREFIX_LENGTH) != 0)
        return nullptr;
    return file_name[MODEL_ICON_PREFIX_LENGTH] ? file_name + MODEL_ICON_PREFIX_LENGTH : nullptr;
}

// The outline counter-clockwise seen from above, starting at the top right corner's arc.
static void icon_ring_point(int i, float *x, float *y, float *nx, float *ny)
{
    static const float corner_x[4] = {1, -1, -1, 1}, corner_y[4] = {1, 1, -1, -1};
    int corner = i / ICON_CORNER_STEPS, step = i % ICON_CORNER_STEPS;
    float a = (float)(corner * 90.0 + 90.0 * step / (ICON_CORNER_STEPS - 1)) * 3.14159265f / 180.0f;
    float inner = MODEL_ICON_HALF_SIDE - ICON_CORNER_RADIUS;
    *nx = cosf(a);
    *ny = sinf(a);
    *x = corner_x[corner] * inner + ICON_CORNER_RADIUS * *nx;
    *y = corner_y[corner] * inner + ICON_CORNER_RADIUS * *ny;
}

static void icon_face(face_record *f, int v0, int v1, int v2, int n0, int n1, int n2)
{
    f->vertex_count = 3;
    f->vertex[0] = v0;
    f->vertex[1] = v1;
    f->vertex[2] = v2;
    f->normal[0] = n0;
    f->normal[1] = n1;
    f->normal[2] = n2;
    f->material = 0;
}

static void icon_fill(model_record *m)
{
    const int top_centre = 2 * ICON_RING, bottom_centre = top_centre + 1;
    const int up = ICON_RING, down = ICON_RING + 1;
    for (int i = 0; i < ICON_RING; i++) {
        float x, y, nx, ny;
        icon_ring_point(i, &x, &y, &nx, &ny);
        float *top = m->vertices + 3 * i, *bottom = m->vertices + 3 * (ICON_RING + i);
        top[0] = bottom[0] = x;
        top[1] = bottom[1] = y;
        top[2] = 0.0f;
        bottom[2] = -MODEL_ICON_THICKNESS;
        float *n = m->normals + 3 * i;
        n[0] = nx;
        n[1] = ny;
        n[2] = 0.0f;
    }
    float *tc = m->vertices + 3 * top_centre, *bc = m->vertices + 3 * bottom_centre;
    tc[0] = tc[1] = tc[2] = 0.0f;
    bc[0] = bc[1] = 0.0f;
    bc[2] = -MODEL_ICON_THICKNESS;
    float *nu = m->normals + 3 * up, *nd = m->normals + 3 * down;
    nu[0] = nu[1] = nd[0] = nd[1] = 0.0f;
    nu[2] = 1.0f;
    nd[2] = -1.0f;
    face_record *f = m->faces;
    for (int i = 0; i < ICON_RING; i++) {
        int j = (i + 1) % ICON_RING;
        icon_face(f++, top_centre, i, j, up, up, up);
        icon_face(f++, bottom_centre, ICON_RING + j, ICON_RING + i, down, down, down);
        icon_face(f++, i, ICON_RING + i, ICON_RING + j, i, i, j);
        icon_face(f++, i, ICON_RING + j, j, i, j, j);
    }
}

// A light, slightly glossy plaque, so that the icon reads on it and it reads on the floor.
static void icon_material(material_record *mat)
{
    memset(mat, 0, sizeof *mat);
    str_copy(mat->name, "tile", sizeof mat->name);
    const float ambient[4] = {0.25f, 0.25f, 0.27f, 1.0f};
    const float diffuse[4] = {0.80f, 0.81f, 0.84f, 1.0f};
    const float specular[4] = {0.35f, 0.35f, 0.35f, 1.0f};
    memcpy(mat->ambient, ambient, sizeof ambient);
    memcpy(mat->diffuse, diffuse, sizeof diffuse);
    memcpy(mat->specular, specular, sizeof specular);
    mat->shininess = 60.0f;
    mat->illum = 2;
}

int model_icon_build(const char *file_name, model_record *m)
{
    memset(m, 0, sizeof *m);
    m->vertices = (float *)model_realloc(nullptr, ICON_VERTICES * 3 * sizeof(float));
    m->normals =
        m->vertices ? (float *)model_realloc(nullptr, ICON_NORMALS * 3 * sizeof(float)) : nullptr;
    m->faces = m->normals ? (face_record *)model_realloc(nullptr, ICON_FACES * sizeof(face_record))
                          : nullptr;
    m->materials =
        m->faces ? (material_record *)model_realloc(nullptr, sizeof(material_record)) : nullptr;
    if (!m->materials) {
        model_unload(m);
        return 1;
    }
    m->vertex_total = ICON_VERTICES;
    m->normal_total = ICON_NORMALS;
    m->face_total = ICON_FACES;
    m->material_total = 1;
    icon_fill(m);
    icon_material(m->materials);
    // The extents as the loader gives them: the origin and a margin of half a unit.
    m->min_x = m->min_y = -MODEL_ICON_HALF_SIDE - 0.5f;
    m->max_x = m->max_y = MODEL_ICON_HALF_SIDE + 0.5f;
    m->min_z = -MODEL_ICON_THICKNESS - 0.5f;
    m->max_z = 0.5f;
    str_copy(m->file_name, file_name, sizeof m->file_name);
    m->icon_tile = 1;
    return 0;
}
