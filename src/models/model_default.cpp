// The built-in default object, model 0 of the table: a green cube with bevelled edges
// and corners, shown for every model that is missing or cannot be read. It is built in
// code so that it exists even when the models folder does not.
#include "models/model.h"
#include "support/console.h"

#include <cstdlib>
#include <cstring>

static const float DEFAULT_OUTER = 1.793363f;    // half-size of the cube
static const float DEFAULT_INNER = 1.534466f;    // half-size of the square each side keeps
static const float DEFAULT_EDGE_NORMAL = 0.707107f;
static const float DEFAULT_CORNER_NORMAL = 0.57735f;

enum {
    DEFAULT_VERTICES = 25,      // the origin, then four per side
    DEFAULT_NORMALS = 27,       // 26 directions and a repeat of (1, 0, 0)
    DEFAULT_FACES = 44,
    DEFAULT_FACE_ROOM = 46,
    DEFAULT_SIDE_NORMAL = 0,    // 6 side normals, then 12 edge and 8 corner normals
    DEFAULT_EDGE_NORMALS = 6,
    DEFAULT_CORNER_NORMALS = 18,
};

// Vertex of the side on axis `axis` with sign `side` that lies at the signs of `at` on
// the two other axes.
static int default_vertex_id(int axis, int side, const int at[3])
{
    int u = (axis + 1) % 3, v = (axis + 2) % 3;
    return 1 + 4 * (2 * axis + (side < 0)) + 2 * (at[u] < 0) + (at[v] < 0);
}

static void default_fill_vertices(float *vertices)
{
    memset(vertices, 0, 3 * sizeof(float));
    for (int axis = 0; axis < 3; axis++)
        for (int side = 1; side >= -1; side -= 2)
            for (int k = 0; k < 4; k++) {
                int u = (axis + 1) % 3, v = (axis + 2) % 3;
                int at[3] = {0, 0, 0};
                at[u] = (k & 2) ? -1 : 1;
                at[v] = (k & 1) ? -1 : 1;
                float *p = vertices + 3 * default_vertex_id(axis, side, at);
                p[axis] = side * DEFAULT_OUTER;
                p[u] = at[u] * DEFAULT_INNER;
                p[v] = at[v] * DEFAULT_INNER;
            }
}

static void default_set_normal(float *normals, int index, float x, float y, float z)
{
    normals[3 * index] = x;
    normals[3 * index + 1] = y;
    normals[3 * index + 2] = z;
}

// Side normals in the order of the sides (+x, -x, +y, -y, +z, -z), edge normals in the
// order the edges are built, corner normals by their signs.
static void default_fill_normals(float *normals)
{
    for (int axis = 0; axis < 3; axis++)
        for (int s = 0; s < 2; s++) {
            float d[3] = {0, 0, 0};
            d[axis] = s ? -1.0f : 1.0f;
            default_set_normal(normals, DEFAULT_SIDE_NORMAL + 2 * axis + s, d[0], d[1], d[2]);
        }
    int edge = DEFAULT_EDGE_NORMALS;
    for (int a = 0; a < 3; a++)
        for (int b = a + 1; b < 3; b++)
            for (int k = 0; k < 4; k++) {
                float d[3] = {0, 0, 0};
                d[a] = (k & 2) ? -DEFAULT_EDGE_NORMAL : DEFAULT_EDGE_NORMAL;
                d[b] = (k & 1) ? -DEFAULT_EDGE_NORMAL : DEFAULT_EDGE_NORMAL;
                default_set_normal(normals, edge++, d[0], d[1], d[2]);
            }
    for (int k = 0; k < 8; k++)
        default_set_normal(normals, DEFAULT_CORNER_NORMALS + k,
                           (k & 4) ? -DEFAULT_CORNER_NORMAL : DEFAULT_CORNER_NORMAL,
                           (k & 2) ? -DEFAULT_CORNER_NORMAL : DEFAULT_CORNER_NORMAL,
                           (k & 1) ? -DEFAULT_CORNER_NORMAL : DEFAULT_CORNER_NORMAL);
    default_set_normal(normals, DEFAULT_NORMALS - 1, 1.0f, 0.0f, 0.0f);
}

// Adds a triangle wound counter-clockwise when seen from the side its normal points to.
static void default_add_triangle(model_record *m, int a, int b, int c, int normal)
{
    const float *pa = m->vertices + 3 * a, *pb = m->vertices + 3 * b, *pc = m->vertices + 3 * c;
    const float *n = m->normals + 3 * normal;
    float u[3], w[3];
    for (int i = 0; i < 3; i++) {
        u[i] = pb[i] - pa[i];
        w[i] = pc[i] - pa[i];
    }
    float cross[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    if (cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2] < 0.0f) {
        int t = b;
        b = c;
        c = t;
    }
    face_record *f = &m->faces[m->face_total++];
    f->vertex_count = 3;
    f->vertex[0] = a;
    f->vertex[1] = b;
    f->vertex[2] = c;
    f->normal[0] = f->normal[1] = f->normal[2] = normal;
    f->material = 0;
}

static void default_add_quad(model_record *m, const int q[4], int normal)
{
    default_add_triangle(m, q[0], q[1], q[2], normal);
    default_add_triangle(m, q[0], q[2], q[3], normal);
}

// The six squares, each split along one diagonal.
static void default_add_sides(model_record *m)
{
    for (int axis = 0; axis < 3; axis++)
        for (int s = 0; s < 2; s++) {
            int side = s ? -1 : 1, u = (axis + 1) % 3, v = (axis + 2) % 3;
            int q[4];
            const int ring[4][2] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
            for (int k = 0; k < 4; k++) {
                int at[3] = {0, 0, 0};
                at[u] = ring[k][0];
                at[v] = ring[k][1];
                q[k] = default_vertex_id(axis, side, at);
            }
            default_add_quad(m, q, DEFAULT_SIDE_NORMAL + 2 * axis + s);
        }
}

// The twelve bevels: between sides (a, sa) and (b, sb), the two vertices of each side
// nearest to the other, at both signs of the third axis.
static void default_add_edges(model_record *m)
{
    int normal = DEFAULT_EDGE_NORMALS;
    for (int a = 0; a < 3; a++)
        for (int b = a + 1; b < 3; b++)
            for (int k = 0; k < 4; k++) {
                int sa = (k & 2) ? -1 : 1, sb = (k & 1) ? -1 : 1, c = 3 - a - b;
                int at[3];
                at[a] = sa;
                at[b] = sb;
                int q[4];
                at[c] = 1;
                q[0] = default_vertex_id(a, sa, at);
                q[3] = default_vertex_id(b, sb, at);
                at[c] = -1;
                q[1] = default_vertex_id(a, sa, at);
                q[2] = default_vertex_id(b, sb, at);
                default_add_quad(m, q, normal++);
            }
}

// The eight corners: the vertex of each of the three sides nearest to the corner.
static void default_add_corners(model_record *m)
{
    for (int k = 0; k < 8; k++) {
        int at[3] = {(k & 4) ? -1 : 1, (k & 2) ? -1 : 1, (k & 1) ? -1 : 1};
        default_add_triangle(m, default_vertex_id(0, at[0], at), default_vertex_id(1, at[1], at),
                             default_vertex_id(2, at[2], at), DEFAULT_CORNER_NORMALS + k);
    }
}

static void default_set_material(material_record *mat)
{
    material_clear(mat);
    strcpy(mat->name, "default_mat");
    mat->ambient[1] = 0.01f;
    mat->diffuse[1] = 0.85f;
    mat->specular[0] = mat->specular[1] = mat->specular[2] = 0.89f;
    mat->shininess = 96.08f;
    mat->illum = 2;
}

// Extents as the loader gives them: from the origin to the farthest vertex, plus 0.5.
static void default_set_extents(model_record *m)
{
    float lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    for (int i = 0; i < m->vertex_total; i++)
        for (int a = 0; a < 3; a++) {
            float x = m->vertices[3 * i + a];
            if (x < lo[a])
                lo[a] = x;
            if (x > hi[a])
                hi[a] = x;
        }
    m->min_x = lo[0] - 0.5f;
    m->max_x = hi[0] + 0.5f;
    m->min_y = lo[1] - 0.5f;
    m->max_y = hi[1] + 0.5f;
    m->min_z = lo[2] - 0.5f;
    m->max_z = hi[2] + 0.5f;
}

int32_t model_load_default_object()
{
    model_record *m = &models[0];
    memset(m, 0, sizeof *m);
    models_total = 0;
    m->vertices = (float *)model_realloc(nullptr, DEFAULT_VERTICES * 3 * sizeof(float));
    m->normals = m->vertices ? (float *)model_realloc(nullptr, DEFAULT_NORMALS * 3 * sizeof(float)) : nullptr;
    m->faces = m->normals ? (face_record *)model_realloc(nullptr, DEFAULT_FACE_ROOM * sizeof(face_record)) : nullptr;
    if (m->faces) {
        m->materials = (material_record *)model_realloc(nullptr, sizeof(material_record));
        if (!m->materials)
            console_printf("    failed to allocate memory.");
    }
    if (!m->materials) {
        model_unload(m);
        return 0;
    }
    memset(m->faces, 0, DEFAULT_FACE_ROOM * sizeof(face_record));
    m->vertex_total = DEFAULT_VERTICES;
    m->normal_total = DEFAULT_NORMALS;
    m->material_total = 1;
    default_fill_vertices(m->vertices);
    default_fill_normals(m->normals);
    default_add_sides(m);
    default_add_edges(m);
    default_add_corners(m);
    default_set_material(m->materials);
    default_set_extents(m);
    models_total = 1;
    return 1;
}
