// Model drawing: sets the OpenGL material of each run of faces and emits the model's
// triangles, compiled once into display lists (model_draw, model_draw_facing) or drawn
// directly with blending (model_draw_faded). Owns no state besides the models' lists.
#include "models/model_draw.h"
#include "models/model_icon.h"
#include "platform/icons.h"
#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>
#include <vector>

// Colours of faces without a material: the model's first run is darker than a
// material-less run that follows a material change.
static const float MODEL_DRAW_GREY_FIRST = 0.35f;
static const float MODEL_DRAW_GREY_LATER = 0.55f;
static const float MODEL_DRAW_DEFAULT_SHININESS = 96.08f;

// Sets the material with index mat on both faces; -1 (or an index the model does not
// have) gives the default grey. With fade set, the material's colour alphas are first
// overwritten with alpha in the record itself, and the default colours use alpha.
static void model_draw_set_material(model_record *m, int32_t mat, int first_run, int fade, float alpha)
{
    static const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (mat >= 0 && mat < m->material_total && m->materials) {
        material_record *r = &m->materials[mat];
        if (fade)
            r->ambient[3] = r->diffuse[3] = r->specular[3] = alpha;
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, r->ambient);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, r->diffuse);
        glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, r->specular);
        glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, r->shininess);
        glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, r->illum == 1 ? r->diffuse : black);
        return;
    }
    float a = fade ? alpha : 1.0f;
    float grey = first_run ? MODEL_DRAW_GREY_FIRST : MODEL_DRAW_GREY_LATER;
    const float ambient[4] = {0.0f, 0.0f, 0.0f, a};
    const float diffuse[4] = {grey, grey, grey, a};
    const float specular[4] = {0.0f, 0.0f, 0.0f, a};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, MODEL_DRAW_DEFAULT_SHININESS);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
}

// The loader keeps the indexes of drawn faces inside the arrays; checking again costs
// nothing at compile time and keeps a hand-built record from reading past them.
static int model_draw_face_in_range(const model_record *m, const face_record *f)
{
    for (int k = 0; k < 3; k++) {
        if (f->vertex[k] < 0 || f->vertex[k] >= m->vertex_total)
            return 0;
        if (f->normal[k] < 0 || f->normal[k] >= m->normal_total)
            return 0;
    }
    return 1;
}

// Faces whose geometric normal (from the winding, in model coordinates) points farther
// than this below (upright) or above (mirrored) the view plane are left out of the facing
// lists: inside a view cone of MODEL_DRAW_FACING_CONE_SINE they always face away.
static const float MODEL_DRAW_FACING_DROP = 0.5f;

// 1 when the face belongs in the list of the given side. Degenerate faces are kept: their
// winding is decided by rounding.
static int model_draw_face_kept(const model_record *m, const face_record *f, int side)
{
    if (side == MODEL_DRAW_WHOLE)
        return 1;
    const float *a = &m->vertices[3 * f->vertex[0]], *b = &m->vertices[3 * f->vertex[1]];
    const float *c = &m->vertices[3 * f->vertex[2]];
    double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]}, w[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    double length = sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length < 1e-12)
        return 1;
    double up = n[2] / length;
    return side == MODEL_DRAW_UPRIGHT ? up >= -MODEL_DRAW_FACING_DROP : up <= MODEL_DRAW_FACING_DROP;
}

// Emits the triangles of one side, with one glBegin/glEnd pair per run of faces that share
// a material. Faces with other than three vertices are skipped.
static void model_draw_faces_of(model_record *m, int side, int fade, float alpha)
{
    int32_t current = m->faces[0].material;
    model_draw_set_material(m, current, 1, fade, alpha);
    glBegin(GL_TRIANGLES);
    for (int32_t i = 0; i < m->face_total; i++) {
        const face_record *f = &m->faces[i];
        if (f->material != current) {
            glEnd();
            current = f->material;
            model_draw_set_material(m, current, 0, fade, alpha);
            glBegin(GL_TRIANGLES);
        }
        if (f->vertex_count != 3 || !model_draw_face_in_range(m, f) || !model_draw_face_kept(m, f, side))
            continue;
        for (int k = 0; k < 3; k++) {
            const float *n = &m->normals[3 * f->normal[k]];
            const float *v = &m->vertices[3 * f->vertex[k]];
            glNormal3f(n[0], n[1], n[2]);
            glVertex3f(v[0], v[1], v[2]);
        }
    }
    glEnd();
}

static void model_draw_faces(model_record *m, int fade, float alpha)
{
    model_draw_faces_of(m, MODEL_DRAW_WHOLE, fade, alpha);
}

static int model_draw_has_faces(const model_record *m)
{
    return m && m->faces && m->face_total > 0;
}

// Compiles the model's MODEL_DRAW_LISTS lists (whole, upright, mirrored) in the current
// context. 0 compiled; 1 no list names to be had.
static int model_draw_compile(model_record *m)
{
    GLuint base = glGenLists(MODEL_DRAW_LISTS);
    if (base == 0)
        return 1;
    glPushMatrix();
    for (int side = 0; side < MODEL_DRAW_LISTS; side++) {
        glNewList(base + (GLuint)side, GL_COMPILE);
        model_draw_faces_of(m, side, 0, 1.0f);
        glEndList();
    }
    glPopMatrix();
    m->display_list = base;
    m->display_list_built = 1;
    return 0;
}

// ---------------------------------------------------------------------------------------
// Icon tiles: the picture on the top face

int model_icon_uploads = 0;

// Off the face it lies on, so the picture wins the depth test against it.
static const float MODEL_ICON_PICTURE_LIFT = 0.02f;

// The device pixels the picture's square covers with the current matrices and viewport:
// the larger extent of its two diagonals on screen.
static int model_icon_screen_pixels()
{
    GLdouble modelview[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    const double h = MODEL_ICON_PICTURE_HALF_SIDE;
    const double corners[4][2] = {{-h, -h}, {h, h}, {-h, h}, {h, -h}};
    double x[4], y[4], z;
    for (int i = 0; i < 4; i++)
        if (gluProject(corners[i][0], corners[i][1], 0, modelview, projection, viewport, &x[i], &y[i], &z) != GL_TRUE)
            return MODEL_ICON_TEXTURE_MIN;
    double extent = 0;
    for (int d = 0; d < 4; d += 2)
        extent = fmax(extent, fmax(fabs(x[d + 1] - x[d]), fabs(y[d + 1] - y[d])));
    return (int)ceil(extent);
}

static int model_icon_texture_size(int pixels)
{
    int size = MODEL_ICON_TEXTURE_MIN;
    while (size < pixels && size < MODEL_ICON_TEXTURE_MAX)
        size *= 2;
    return size;
}

// Looks the picture up at size and uploads it with its mipmaps into the tile's texture,
// shared by every object showing that icon. 0 uploaded; 1 the icon is gone (nothing drawn).
static int model_icon_upload(model_record *m, int size)
{
    std::vector<uint32_t> pixels((size_t)size * (size_t)size);
    if (platform_icon_picture(model_icon_name(m->file_name), size, pixels.data()) != 0)
        return 1;
    if (m->icon_texture == 0)
        glGenTextures(1, &m->icon_texture);
    if (m->icon_texture == 0)
        return 1;
    glPushAttrib(GL_TEXTURE_BIT);
    glBindTexture(GL_TEXTURE_2D, m->icon_texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // 0xAARRGGBB words are B, G, R, A bytes on a little-endian machine.
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, size, size, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, pixels.data());
    glPopAttrib();
    m->icon_texture_size = size;
    model_icon_uploads++;
    return 0;
}

// Makes sure the tile has a picture at least as large as it is drawn now. 0 it has one.
static int model_icon_ready(model_record *m)
{
    if (m->icon_texture_size < 0)
        return 1;
    if (m->icon_texture_size >= MODEL_ICON_TEXTURE_MAX)
        return 0;
    int wanted = model_icon_texture_size(model_icon_screen_pixels());
    if (wanted <= m->icon_texture_size)
        return 0;
    if (model_icon_upload(m, wanted) == 0)
        return 0;
    if (m->icon_texture_size == 0)
        m->icon_texture_size = -1;   // never found in this context: draw the bare plaque
    return m->icon_texture_size > 0 ? 0 : 1;
}

// The picture on the top and bottom faces, lit like the plaque and faded with it. Picking draws the
// plaque alone: the face under the picture answers for it.
static void model_icon_draw_picture(model_record *m, float alpha)
{
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    if (mode != GL_RENDER || model_icon_ready(m) != 0)
        return;
    static const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    const float ambient[4] = {0.35f, 0.35f, 0.35f, alpha};
    const float diffuse[4] = {0.62f, 0.62f, 0.62f, alpha};
    const float specular[4] = {0.15f, 0.15f, 0.15f, alpha};
    glPushAttrib(GL_ENABLE_BIT | GL_TEXTURE_BIT | GL_COLOR_BUFFER_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m->icon_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-1.0f, -2.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 40.0f);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    // On the top face, and on the bottom one, which is what the floor's mirror shows.
    const float h = MODEL_ICON_PICTURE_HALF_SIDE;
    const float top = MODEL_ICON_PICTURE_LIFT, bottom = -MODEL_ICON_THICKNESS - MODEL_ICON_PICTURE_LIFT;
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);   // the picture's rows run top to bottom, +y is up the floor
    glVertex3f(-h, -h, top);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(h, -h, top);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(h, h, top);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-h, h, top);
    glNormal3f(0.0f, 0.0f, -1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-h, -h, bottom);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-h, h, bottom);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(h, h, bottom);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(h, -h, bottom);
    glEnd();
    glPopAttrib();
}

void model_draw_facing(model_record *m, int side)
{
    if (!m)
        return;
    if (side < 0 || side >= MODEL_DRAW_LISTS)
        side = MODEL_DRAW_WHOLE;
    if (m->display_list_built != 1) {
        if (!model_draw_has_faces(m))
            return;
        if (model_draw_compile(m) != 0) {
            // No list names to be had: draw directly this time and try again next time.
            glPushMatrix();
            model_draw_faces_of(m, side, 0, 1.0f);
            glPopMatrix();
            return;
        }
    }
    glCallList(m->display_list + (GLuint)side);
    if (m->icon_tile)
        model_icon_draw_picture(m, 1.0f);
}

void model_draw(model_record *m)
{
    model_draw_facing(m, MODEL_DRAW_WHOLE);
}

// Blends with source alpha over one minus source alpha, set here; the blend state the
// caller had comes back afterwards.
void model_draw_faded(model_record *m, float alpha)
{
    if (!model_draw_has_faces(m))
        return;
    glPushAttrib(GL_COLOR_BUFFER_BIT);
    glPushMatrix();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    model_draw_faces(m, 1, alpha);
    if (m->icon_tile)
        model_icon_draw_picture(m, alpha);
    glPopMatrix();
    glPopAttrib();
}

void model_free_display_lists()
{
    int32_t total = models_total < 0 ? 0 : models_total > MAX_MODELS ? MAX_MODELS : models_total;
    model_icon_forget_missing();
    for (int32_t i = 0; i < total; i++) {
        if (models[i].icon_texture != 0)
            glDeleteTextures(1, &models[i].icon_texture);
        models[i].icon_texture = 0;
        models[i].icon_texture_size = 0;
        if (models[i].display_list_built != 1)
            continue;
        glDeleteLists(models[i].display_list, MODEL_DRAW_LISTS);
        models[i].display_list_built = 0;
    }
}
