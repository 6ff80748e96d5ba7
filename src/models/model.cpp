// The model table and the OBJ/MTL reader: a model is found by its file name or loaded
// once into the fixed table, and freed only at shutdown or when the table is rebuilt.
// Sections: allocation, files read as lines, numbers, materials, OBJ files, the table.
#include "models/model.h"
#include "models/model_icon.h"
#include "platform/icons.h"
#include "support/paths.h"
#include "support/read_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <unistd.h>

model_record models[MAX_MODELS];
int32_t models_total;

// ---------------------------------------------------------------------------------------
// Allocation

void *model_realloc_default(void *block, size_t size)
{
    return realloc(block, size);
}

void *(*model_realloc)(void *block, size_t size) = model_realloc_default;

// Makes room for need elements of elem bytes, doubling the capacity. Counts stay within
// int32 because the records hold them as such. 0 on success, 1 when memory ran out.
static int model_grow(void **block, size_t *cap, size_t need, size_t elem)
{
    if (need <= *cap)
        return 0;
    if (need > INT32_MAX)
        return 1;
    // The first allocation takes the size asked for; growing doubles.
    size_t n = *cap ? *cap : need;
    while (n < need)
        n *= 2;
    if (n > INT32_MAX)
        n = INT32_MAX;
    void *p = model_realloc(*block, n * elem);
    if (!p)
        return 1;
    *block = p;
    *cap = n;
    return 0;
}

// Gives back the unused tail of an array; keeps the larger block if that fails.
static void model_shrink(void **block, size_t cap, size_t count, size_t elem)
{
    if (!*block || count == cap)
        return;
    if (count == 0) {
        free(*block);
        *block = nullptr;
        return;
    }
    void *p = model_realloc(*block, count * elem);
    if (p)
        *block = p;
}

// ---------------------------------------------------------------------------------------
// Files read as lines

// Files are read through one buffer of at most this size, so memory does not grow with
// the file; a small file gets a buffer of its size.
static const size_t TEXT_READ_BUFFER = (size_t)1 << 19;
static_assert(TEXT_READ_BUFFER > MODEL_LINE_MAX, "a whole line must fit the buffer");

// Lines as a line reader with a buffer of MODEL_LINE_MAX + 1 characters sees them: a
// line ends after its line feed or after MODEL_LINE_MAX bytes, and its visible text ends
// at its first NUL byte. A line lies whole in the buffer while it is being read.
struct text_reader {
    int fd;
    char *buf;
    size_t cap;         // more than MODEL_LINE_MAX
    const char *at;     // unread bytes [at, end)
    const char *end;
    const char *nul;    // first NUL at or after a recent line start, end if none; null: not looked for
    unsigned fills;     // counts refills: positions found before a refill are stale
    int eof;
    int failed;         // a read error (the lines read so far are not the whole file)
};

struct text_line {
    const char *s;   // visible text [s, e)
    const char *e;
};

// Opens a regular file of at most cap bytes without waiting (a FIFO, device, socket or
// folder is no model file and is refused at once). 0 on success, 1 when it is refused or
// memory ran out.
static int text_reader_open(text_reader *r, const char *path, int64_t cap)
{
    memset(r, 0, sizeof *r);
    r->fd = -1;
    int64_t size = 0;
    int fd = read_file_open(path, cap, &size);
    if (fd < 0)
        return 1;
    r->cap = std::clamp<size_t>((size_t)size + 1, MODEL_LINE_MAX + 1, TEXT_READ_BUFFER);
    r->buf = (char *)model_realloc(nullptr, r->cap);
    if (!r->buf) {
        close(fd);
        return 1;
    }
    r->fd = fd;
    r->at = r->end = r->buf;
    return 0;
}

static void text_reader_close(text_reader *r)
{
    if (r->fd >= 0)
        close(r->fd);
    free(r->buf);
    r->fd = -1;
    r->buf = nullptr;
}

static int text_reader_rewind(text_reader *r)
{
    if (lseek(r->fd, 0, SEEK_SET) != 0)
        return 1;
    r->at = r->end = r->buf;
    r->nul = nullptr;
    r->eof = 0;
    r->fills++;
    return 0;
}

// Moves the unread tail to the front of the buffer and fills the rest.
static void text_reader_fill(text_reader *r)
{
    size_t got = (size_t)(r->end - r->at);
    memmove(r->buf, r->at, got);
    while (got < r->cap && !r->eof) {
        ssize_t n = read(r->fd, r->buf + got, r->cap - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            r->failed = 1;
        if (n <= 0)
            r->eof = 1;
        else
            got += (size_t)n;
    }
    r->at = r->buf;
    r->end = r->buf + got;
    r->nul = nullptr;
    r->fills++;
}

static inline int text_reader_next(text_reader *r, text_line *l)
{
    for (;;) {
        size_t avail = (size_t)(r->end - r->at);
        size_t room = std::min<size_t>(avail, MODEL_LINE_MAX);
        const char *nl = room ? (const char *)memchr(r->at, '\n', room) : nullptr;
        if (nl || avail >= MODEL_LINE_MAX || r->eof) {
            if (avail == 0)
                return 0;
            const char *s = r->at;
            const char *next = nl ? nl + 1 : s + room;
            // One search finds the next NUL for all the lines before it.
            if (!r->nul || r->nul < s) {
                r->nul = (const char *)memchr(s, 0, (size_t)(r->end - s));
                if (!r->nul)
                    r->nul = r->end;
            }
            l->s = s;
            l->e = r->nul < next ? r->nul : next;
            r->at = next;
            return 1;
        }
        text_reader_fill(r);
    }
}

// First occurrence of needle in [s, end), or end.
static const char *text_find(const char *s, const char *end, const char *needle, size_t len)
{
    while ((size_t)(end - s) >= len) {
        const char *c = (const char *)memchr(s, needle[0], (size_t)(end - s) - len + 1);
        if (!c)
            break;
        if (memcmp(c, needle, len) == 0)
            return c;
        s = c + 1;
    }
    return end;
}

// Substring test for lines met in file order: one search of the rest of the buffer finds
// the next occurrence, which answers for every line before it.
struct text_finder {
    const char *needle;
    size_t len;
    const char *next;   // next occurrence at or after a recent line start, end if none
    unsigned fill;      // the buffer fill that next belongs to (0: none yet)
};

static inline int text_finder_in(text_finder *f, const text_reader *r, const text_line *l)
{
    if (f->fill != r->fills || f->next < l->s) {
        f->next = text_find(l->s, r->end, f->needle, f->len);
        f->fill = r->fills;
    }
    return f->next <= l->e && (size_t)(l->e - f->next) >= f->len;
}

static int text_line_has(const text_line *l, const char *needle)
{
    return memmem(l->s, (size_t)(l->e - l->s), needle, strlen(needle)) != nullptr;
}

// Length with a CR LF line break counted as one character, as a text-mode read gives it.
static size_t text_line_length(const text_line *l)
{
    size_t n = (size_t)(l->e - l->s);
    if (n >= 2 && l->e[-1] == '\n' && l->e[-2] == '\r')
        n--;
    return n;
}

// Copies [s, e) up to its first CR or LF, cut to cap - 1 characters.
static void text_copy_name(char *dst, size_t cap, const char *s, const char *e)
{
    size_t i = 0;
    while (s < e && *s != '\r' && *s != '\n' && i + 1 < cap)
        dst[i++] = *s++;
    dst[i] = 0;
}

// ---------------------------------------------------------------------------------------
// Numbers, read as strtod and atoi read them in the C locale

static int scan_is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

static int scan_is_gap(char c)
{
    return c == ' ' || c == '\t';
}

static locale_t scan_c_locale()
{
    static locale_t c_locale = newlocale(LC_ALL_MASK, "C", (locale_t)0);
    return c_locale;
}

// The rare forms std::from_chars does not read like strtod: hexadecimal numbers and
// numbers out of float range (inf or 0 with their sign).
static int scan_float_slow(const char *s, const char *e, const char **pp, float *out)
{
    char text[MODEL_LINE_MAX + 2];
    size_t n = std::min<size_t>((size_t)(e - s), sizeof text - 1);
    memcpy(text, s, n);
    text[n] = 0;
    char *stop;
    locale_t c_locale = scan_c_locale();
    float v = c_locale ? strtof_l(text, &stop, c_locale) : strtof(text, &stop);
    if (stop == text)
        return 0;
    *out = v;
    *pp = s + (stop - text);
    return 1;
}

static const uint32_t scan_powers_of_ten[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};

// Up to eight leading decimal digits at p: their count and value. Eight bytes at once
// when the text has them, so that numbers of any length cost no branch per digit.
static inline int scan_digits8(const char *p, const char *e, uint32_t *value)
{
    if (e - p < 8) {
        uint32_t v = 0;
        int n = 0;
        for (; n < 8 && p + n < e && (unsigned)(p[n] - '0') <= 9; n++)
            v = v * 10 + (uint32_t)(p[n] - '0');
        *value = v;
        return n;
    }
    uint64_t w;
    memcpy(&w, p, 8);
    // Per byte: x = c ^ '0' is a digit's value exactly when both nibble tests pass. A
    // carry can only run into bytes after the first non-digit, which are not used.
    uint64_t x = w ^ 0x3030303030303030ull;
    uint64_t non_digit = (x | (x + 0x0606060606060606ull)) & 0xF0F0F0F0F0F0F0F0ull;
    int n = non_digit ? __builtin_ctzll(non_digit) / 8 : 8;
    if (n == 0) {
        *value = 0;
        return 0;
    }
    x <<= 8 * (8 - n);   // the digits to the top, zeros in front
    x = (x * 10 + (x >> 8)) & 0x00FF00FF00FF00FFull;
    x = (x * 100 + (x >> 16)) & 0x0000FFFF0000FFFFull;
    *value = (uint32_t)(x * 10000 + (x >> 32));
    return n;
}

// Short decimals without exponent ("-0.123456"): at most eight digits making an integer
// of at most 2^24. Such a value m / 10^k lies relatively at least 3e-16 from any midpoint
// between two floats, farther than the error of the double product m * 10^-k, so rounding
// that product to float gives what strtod gives (checked for every m and k). 0 when the
// text is of another form.
static int scan_float_short(const char *p, const char *e, const char **pp, float *out)
{
    static const double inverse_powers[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8};
    const char *q = p;
    int negative = q < e && *q == '-';
    q += negative;
    uint32_t whole, part = 0;
    int whole_digits = scan_digits8(q, e, &whole), part_digits = 0;
    q += whole_digits;
    if (q < e && *q == '.') {
        q++;
        part_digits = scan_digits8(q, e, &part);
        q += part_digits;
    }
    int digits = whole_digits + part_digits;
    if (digits == 0 || digits > 8 || (q < e && ((unsigned)(*q - '0') <= 9 || *q == 'e' || *q == 'E')))
        return 0;
    uint32_t mantissa = whole * scan_powers_of_ten[part_digits] + part;
    if (mantissa > (1u << 24))
        return 0;
    float v = (float)((double)mantissa * inverse_powers[part_digits]);
    *out = negative ? -v : v;
    *pp = q;
    return 1;
}

// Reads a number at *pp after white space. 1 and the position after it, or 0 (and *out
// untouched) when there is none.
static int scan_float(const char **pp, const char *e, float *out)
{
    const char *p = *pp;
    while (p < e && scan_is_space(*p))
        p++;
    const char *start = p;
    if (p < e && *p == '+') {
        p++;
        if (p < e && (*p == '+' || *p == '-'))
            return 0;
    }
    const char *digits = (p < e && *p == '-') ? p + 1 : p;
    if (e - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
        return scan_float_slow(start, e, pp, out);
    if (scan_float_short(p, e, pp, out))
        return 1;
    float v;
    std::from_chars_result r = std::from_chars(p, e, v);
    if (r.ec == std::errc()) {
        *out = v;
        *pp = r.ptr;
        return 1;
    }
    if (r.ec == std::errc::result_out_of_range)
        return scan_float_slow(start, e, pp, out);
    return 0;
}

// An optional sign and decimal digits at *pp (no white space skipped); saturates far
// outside the int32 range so that huge indexes stay huge.
static inline int scan_int(const char **pp, const char *e, int64_t *out)
{
    const int64_t cap = (int64_t)1 << 40;
    const char *p = *pp;
    int negative = 0;
    if (p < e && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        p++;
    }
    uint32_t chunk;
    int n = scan_digits8(p, e, &chunk);
    if (n == 0)
        return 0;
    int64_t v = chunk;
    p += n;
    while (n == 8 && (n = scan_digits8(p, e, &chunk)) > 0) {
        v = v > cap / scan_powers_of_ten[n] ? cap : std::min(cap, v * scan_powers_of_ten[n] + chunk);
        p += n;
    }
    *out = negative ? -v : v;
    *pp = p;
    return 1;
}

static int32_t scan_clamp_i32(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

// atoi: white space, then an integer; 0 when there is none.
static int32_t scan_atoi(const char *p, const char *e)
{
    while (p < e && scan_is_space(*p))
        p++;
    int64_t v = 0;
    scan_int(&p, e, &v);
    return scan_clamp_i32(v);
}

// ---------------------------------------------------------------------------------------
// Materials

void material_clear(material_record *m)
{
    memset(m, 0, sizeof *m);
    m->ambient[3] = 1.0f;
    m->diffuse[3] = 1.0f;
    m->specular[3] = 1.0f;
    m->illum = 2;
}

int32_t material_search(const material_record *materials, int32_t material_total, const char *name)
{
    if (!materials || !name)
        return -1;
    for (int32_t i = 0; i < material_total; i++)
        if (strncmp(materials[i].name, name, sizeof materials[i].name) == 0)
            return i;
    return -1;
}

static float material_value(const char *p, const char *e)
{
    float v = 0.0f;
    scan_float(&p, e, &v);
    return v > 1.0f ? 1.0f : v;
}

float material_float_to_value(const char *text)
{
    if (!text)
        return 0.0f;
    return material_value(text, text + strlen(text));
}

void material_unload(material_record *materials)
{
    free(materials);
}

// Three space-separated values from p; text that is no number reads as 0.
static void material_read_colour(float *rgba, const char *p, const char *e)
{
    for (int i = 0; i < 3; i++) {
        while (p < e && scan_is_gap(*p))
            p++;
        rgba[i] = material_value(p, e);
        while (p < e && !scan_is_gap(*p))
            p++;
    }
    rgba[3] = 1.0f;
}

// One line inside an open material. The keyword tests are substring tests in this
// order, so "map_Kd" counts as a diffuse colour line.
static void material_read_line(material_record *m, const text_line *l)
{
    const char *s = l->s, *e = l->e;
    if (text_line_has(l, "Ka ")) {
        material_read_colour(m->ambient, s + 3, e);
    } else if (text_line_has(l, "Kd ")) {
        material_read_colour(m->diffuse, s + 3, e);
    } else if (text_line_has(l, "Ks ")) {
        material_read_colour(m->specular, s + 3, e);
    } else if (text_line_has(l, "Ns ")) {
        // MTL exponents run 0..1000, OpenGL's 0..128 the other way round.
        float n = 0.0f;
        const char *p = s + 3;
        scan_float(&p, e, &n);
        float shininess = 128.0f - n / 7.8125f;
        m->shininess = shininess >= 0.0f ? std::min(shininess, 128.0f) : 0.0f;
    } else if (text_line_has(l, "illum ")) {
        m->illum = scan_atoi(s + 6, e);
    }
}

// Fills up to count materials; a blank line or the end of the file closes a material.
static int32_t material_read_all(text_reader *r, material_record *materials, int32_t count)
{
    text_line l;
    int32_t total = 0;
    int open = 0;
    while (text_reader_next(r, &l)) {
        if (!open) {
            if (total < count && text_line_has(&l, "newmtl ")) {
                material_clear(&materials[total]);
                text_copy_name(materials[total].name, sizeof materials[total].name, l.s + 7, l.e);
                open = 1;
            }
        } else if (text_line_length(&l) <= 1) {
            open = 0;
            total++;
        } else {
            material_read_line(&materials[total], &l);
        }
    }
    return open ? total + 1 : total;
}

int32_t material_load(const char *path, material_record **out)
{
    if (!out)
        return 0;
    *out = nullptr;
    text_reader r;
    if (!path || text_reader_open(&r, path, READ_FILE_LIBRARY_CAP))
        return 0;
    size_t count = 0;
    text_line l;
    while (text_reader_next(&r, &l))
        count += text_line_has(&l, "newmtl");
    material_record *materials = nullptr;
    int32_t total = 0;
    if (count > 0 && count <= INT32_MAX && !r.failed && !text_reader_rewind(&r))
        materials = (material_record *)model_realloc(nullptr, count * sizeof *materials);
    if (materials)
        total = material_read_all(&r, materials, (int32_t)count);
    text_reader_close(&r);
    if (total == 0) {
        free(materials);
        return 0;
    }
    *out = materials;
    return total;
}

// ---------------------------------------------------------------------------------------
// OBJ files
//
// A first pass counts the lines to size the arrays and finds the first "mtllib " line;
// the library is then loaded, and the second pass reads vertices, normals and faces in
// file order, each "usemtl " line choosing the current material by name. Faces are
// checked last, when the final vertex and normal counts are known.
//
// A face line with fewer than three references is never drawn, so it is not kept: only
// the first one that carries a material while every face kept before it has none stays,
// because that material change is what makes later material-less faces a lighter grey
// (model_draw). The pictures are the same, and lines of nothing take no memory.

struct obj_load {
    float *vertices;
    size_t vertex_cap;
    int32_t vertex_total;
    float *normals;
    size_t normal_cap;
    int32_t normal_total;
    face_record *faces;
    size_t face_cap;
    int32_t face_total;
    const material_record *materials;
    int32_t material_total;
    int32_t *material_order;   // material indexes sorted by name, then by index
    int32_t current_material;
    int material_kept;         // a face with a material has been kept
    float min[3], max[3];
    int library_found;
    char library[MODEL_PATH_SIZE];   // empty when the path does not fit
};

static void obj_free(obj_load *o)
{
    free(o->vertices);
    free(o->normals);
    free(o->faces);
    free(o->material_order);
}

// Up to three numbers from p; reading stops at the first token that is no number.
static void obj_read_triple(const char *p, const char *e, float *xyz)
{
    xyz[0] = xyz[1] = xyz[2] = 0.0f;
    for (int i = 0; i < 3 && scan_float(&p, e, &xyz[i]); i++) {
    }
}

static int obj_add_vertex(obj_load *o, const char *p, const char *e, float scale)
{
    if (model_grow((void **)&o->vertices, &o->vertex_cap, (size_t)o->vertex_total + 1, 3 * sizeof(float)))
        return 1;
    float xyz[3];
    obj_read_triple(p, e, xyz);
    float *v = o->vertices + 3 * (size_t)o->vertex_total++;
    for (int i = 0; i < 3; i++) {
        v[i] = xyz[i] * scale;
        if (v[i] < o->min[i])
            o->min[i] = v[i];
        if (v[i] > o->max[i])
            o->max[i] = v[i];
    }
    return 0;
}

static int obj_add_normal(obj_load *o, const char *p, const char *e)
{
    if (model_grow((void **)&o->normals, &o->normal_cap, (size_t)o->normal_total + 1, 3 * sizeof(float)))
        return 1;
    obj_read_triple(p, e, o->normals + 3 * (size_t)o->normal_total++);
    return 0;
}

// Up to three references v, v/t, v/t/n or v//n; further references are ignored.
static int obj_add_face(obj_load *o, const char *p, const char *e)
{
    face_record f;
    f.vertex_count = 0;
    for (int c = 0; c < 3; c++)
        f.vertex[c] = f.normal[c] = -1;
    f.material = o->current_material;
    while (f.vertex_count < 3) {
        while (p < e && scan_is_space(*p))
            p++;
        int64_t v, t, n = 0;
        if (!scan_int(&p, e, &v))
            break;
        if (p < e && *p == '/') {
            p++;
            if (p < e && *p != '/')
                scan_int(&p, e, &t);
            if (p < e && *p == '/') {
                p++;
                scan_int(&p, e, &n);
            }
        }
        while (p < e && !scan_is_space(*p))
            p++;
        int c = f.vertex_count++;
        f.vertex[c] = scan_clamp_i32(v - 1);
        f.normal[c] = scan_clamp_i32(n - 1);   // absent: -1
    }
    if (f.vertex_count < 3 && (f.material < 0 || o->material_kept))
        return 0;   // never drawn and changes no colour
    if (model_grow((void **)&o->faces, &o->face_cap, (size_t)o->face_total + 1, sizeof(face_record)))
        return 1;
    o->faces[o->face_total++] = f;
    o->material_kept |= f.material >= 0;
    return 0;
}

// The first material named name (cut as material names are), or -1: a binary search of
// the sorted index, so that many names and materials stay cheap.
static int32_t obj_find_material(const obj_load *o, const char *name)
{
    if (!o->material_order)
        return -1;
    const material_record *mats = o->materials;
    const int32_t *begin = o->material_order, *end = begin + o->material_total;
    const int32_t *hit = std::lower_bound(begin, end, name, [mats](int32_t a, const char *nm) {
        return strncmp(mats[a].name, nm, sizeof mats[a].name) < 0;
    });
    if (hit != end && strncmp(mats[*hit].name, name, sizeof mats[*hit].name) == 0)
        return *hit;
    return -1;
}

// A "usemtl " line: the name from the line's eighth character.
static void obj_use_material(obj_load *o, const char *s, const char *e)
{
    char name[sizeof(material_record::name)];
    text_copy_name(name, sizeof name, s + 7, e);
    o->current_material = obj_find_material(o, name);
}

// The first "mtllib " line: the name from its eighth character, beside the OBJ file
// unless it names a folder itself.
static void obj_set_library(obj_load *o, const char *obj_path, const char *s, const char *e)
{
    char name[MODEL_LINE_MAX + 1];
    text_copy_name(name, sizeof name, s + 7, e);
    o->library_found = 1;
    o->library[0] = 0;
    size_t dir = 0;
    if (!strchr(name, '/') && !strchr(name, '\\'))
        for (size_t i = 0; obj_path[i]; i++)
            if (obj_path[i] == '/' || obj_path[i] == '\\')
                dir = i + 1;
    size_t len = strlen(name);
    if (dir + len >= sizeof o->library)
        return;   // a path that does not fit is refused, never cut into another name
    memcpy(o->library, obj_path, dir);
    memcpy(o->library + dir, name, len + 1);
}

static int obj_read_line(obj_load *o, text_finder *usemtl, const text_reader *t, const text_line *l,
                         float scale)
{
    const char *s = l->s, *e = l->e;
    size_t n = (size_t)(e - s);
    if (n >= 2 && s[0] == 'v' && s[1] == ' ') {
        if (obj_add_vertex(o, s + 2, e, scale))
            return 1;
    } else if (n >= 3 && s[0] == 'v' && s[1] == 'n' && s[2] == ' ') {
        if (obj_add_normal(o, s + 3, e))
            return 1;
    }
    if (text_finder_in(usemtl, t, l)) {
        obj_use_material(o, s, e);
        return 0;
    }
    if (n >= 2 && s[0] == 'f' && s[1] == ' ')
        return obj_add_face(o, s + 2, e);
    return 0;
}

// Counts the vertex, normal and face lines and allocates the arrays for them, so that
// reading never copies a growing array; notes the first "mtllib " line. Face lines are
// counted only when they hold a digit: the others are never kept (but one). 0 on
// success, 1 when reading failed or memory ran out.
static int obj_allocate(obj_load *o, text_reader *r, const char *obj_path)
{
    size_t vertices = 0, normals = 0, faces = 1;
    text_finder mtllib = {"mtllib ", 7, nullptr, 0};
    text_line l;
    while (text_reader_next(r, &l)) {
        const char *s = l.s;
        size_t n = (size_t)(l.e - s);
        if (!o->library_found && text_finder_in(&mtllib, r, &l))
            obj_set_library(o, obj_path, s, l.e);
        if (n >= 2 && s[1] == ' ') {
            vertices += s[0] == 'v';
            if (s[0] == 'f')
                for (const char *p = s + 2; p < l.e; p++)
                    if ((unsigned)(*p - '0') <= 9) {
                        faces++;
                        break;
                    }
        } else if (n >= 3 && s[0] == 'v' && s[1] == 'n' && s[2] == ' ')
            normals++;
    }
    if (r->failed || text_reader_rewind(r))
        return 1;
    return (vertices && model_grow((void **)&o->vertices, &o->vertex_cap, vertices, 3 * sizeof(float))) ||
           (normals && model_grow((void **)&o->normals, &o->normal_cap, normals, 3 * sizeof(float))) ||
           (faces > 1 && model_grow((void **)&o->faces, &o->face_cap, faces, sizeof(face_record)));
}

// The index of the library's materials by name; the first of equal names sorts first.
static int obj_index_materials(obj_load *o)
{
    if (o->material_total <= 0)
        return 0;
    int32_t *order = (int32_t *)model_realloc(nullptr, (size_t)o->material_total * sizeof *order);
    if (!order)
        return 1;
    for (int32_t i = 0; i < o->material_total; i++)
        order[i] = i;
    const material_record *mats = o->materials;
    std::sort(order, order + o->material_total, [mats](int32_t a, int32_t b) {
        int c = strncmp(mats[a].name, mats[b].name, sizeof mats[a].name);
        return c < 0 || (c == 0 && a < b);
    });
    o->material_order = order;
    return 0;
}

// 0 when the whole file was read, 1 when reading failed or memory ran out. The library
// is loaded into *materials (also on failure; the caller frees it).
static int obj_sweep(obj_load *o, text_reader *r, float scale, const char *obj_path,
                     material_record **materials, int32_t *material_total)
{
    if (obj_allocate(o, r, obj_path))
        return 1;
    if (o->library_found && o->library[0])
        *material_total = material_load(o->library, materials);
    o->materials = *materials;
    o->material_total = *material_total;
    if (obj_index_materials(o))
        return 1;
    text_finder usemtl = {"usemtl ", 7, nullptr, 0};
    text_line l;
    while (text_reader_next(r, &l))
        if (obj_read_line(o, &usemtl, r, &l, scale))
            return 1;
    return r->failed;
}

static int obj_normals_valid(const face_record *f, int32_t normal_total)
{
    for (int c = 0; c < 3; c++)
        if (f->normal[c] < 0 || f->normal[c] >= normal_total)
            return 0;
    return 1;
}

// Normalised (v1 - v0) x (v2 - v0), or (0, 0, 1) when the face has no area.
static void obj_flat_normal(const float *vertices, const face_record *f, float *out)
{
    const float *a = vertices + 3 * (size_t)f->vertex[0];
    const float *b = vertices + 3 * (size_t)f->vertex[1];
    const float *c = vertices + 3 * (size_t)f->vertex[2];
    double u[3], w[3];
    for (int i = 0; i < 3; i++) {
        u[i] = (double)b[i] - a[i];
        w[i] = (double)c[i] - a[i];
    }
    double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (!(len > 0.0) || !std::isfinite(len)) {
        out[0] = 0.0f;
        out[1] = 0.0f;
        out[2] = 1.0f;
        return;
    }
    for (int i = 0; i < 3; i++)
        out[i] = (float)(n[i] / len);
}

// Retires faces that name vertices outside the array, and appends a flat normal for each
// drawable face without valid normals.
static int obj_finish_faces(obj_load *o)
{
    const int32_t normals_read = o->normal_total;
    size_t flat = 0;
    for (int32_t i = 0; i < o->face_total; i++) {
        face_record *f = &o->faces[i];
        for (int c = 0; c < f->vertex_count; c++)
            if (f->vertex[c] < 0 || f->vertex[c] >= o->vertex_total) {
                f->vertex_count = 0;
                break;
            }
        if (f->vertex_count == 3 && !obj_normals_valid(f, normals_read))
            flat++;
    }
    if (flat == 0)
        return 0;
    size_t need = (size_t)normals_read + flat;
    if (need > INT32_MAX)
        return 1;
    float *normals = (float *)model_realloc(o->normals, need * 3 * sizeof(float));
    if (!normals)
        return 1;
    o->normals = normals;
    o->normal_cap = need;
    for (int32_t i = 0; i < o->face_total; i++) {
        face_record *f = &o->faces[i];
        if (f->vertex_count != 3 || obj_normals_valid(f, normals_read))
            continue;
        int32_t k = o->normal_total++;
        obj_flat_normal(o->vertices, f, o->normals + 3 * (size_t)k);
        f->normal[0] = f->normal[1] = f->normal[2] = k;
    }
    return 0;
}

// Mends the faces; the arrays are then cut to their size.
static int obj_finish(obj_load *o)
{
    if (obj_finish_faces(o))
        return 1;
    model_shrink((void **)&o->vertices, o->vertex_cap, (size_t)o->vertex_total, 3 * sizeof(float));
    model_shrink((void **)&o->normals, o->normal_cap, (size_t)o->normal_total, 3 * sizeof(float));
    model_shrink((void **)&o->faces, o->face_cap, (size_t)o->face_total, sizeof(face_record));
    return 0;
}

// object_dir_location + file_name into out. 1 when it does not fit.
static int model_join_path(char *out, const char *file_name)
{
    size_t a = strnlen(object_dir_location, sizeof object_dir_location);
    size_t b = strlen(file_name);
    if (a + b >= MODEL_PATH_SIZE)
        return 1;
    memcpy(out, object_dir_location, a);
    memcpy(out + a, file_name, b + 1);
    return 0;
}

int32_t model_load(const char *file_name, model_record *m, float scale)
{
    memset(m, 0, sizeof *m);
    char path[MODEL_PATH_SIZE];
    text_reader r;
    if (!file_name || model_join_path(path, file_name) || text_reader_open(&r, path, READ_FILE_MODEL_CAP))
        return 1;
    obj_load o;
    memset(&o, 0, sizeof o);
    o.current_material = -1;
    material_record *materials = nullptr;
    int32_t material_total = 0;
    int failed = obj_sweep(&o, &r, scale, path, &materials, &material_total);
    text_reader_close(&r);
    if (!failed)
        failed = obj_finish(&o);
    free(o.material_order);
    o.material_order = nullptr;
    if (failed) {
        obj_free(&o);
        material_unload(materials);
        return 1;
    }
    m->vertices = o.vertices;
    m->vertex_total = o.vertex_total;
    m->normals = o.normals;
    m->normal_total = o.normal_total;
    m->faces = o.faces;
    m->face_total = o.face_total;
    m->materials = materials;
    m->material_total = material_total;
    // The extents always hold the origin and a margin of half a unit.
    m->min_x = o.min[0] - 0.5f;
    m->max_x = o.max[0] + 0.5f;
    m->min_y = o.min[1] - 0.5f;
    m->max_y = o.max[1] + 0.5f;
    m->min_z = o.min[2] - 0.5f;
    m->max_z = o.max[2] + 0.5f;
    str_copy(m->file_name, file_name, sizeof m->file_name);
    return 0;
}

// ---------------------------------------------------------------------------------------
// The table

void model_unload(model_record *m)
{
    free(m->vertices);
    free(m->normals);
    free(m->faces);
    material_unload(m->materials);
    memset(m, 0, sizeof *m);
}

void model_unload_models()
{
    for (int32_t i = 0; i < models_total && i < MAX_MODELS; i++)
        model_unload(&models[i]);
    models_total = 0;
}

void model_init()
{
    model_unload_models();
    memset(models, 0, sizeof models);
    model_icon_forget_missing();
    model_load_default_object();
}

// Icon names that neither the theme nor a file had when asked, so that a page full of
// them asks the platform once per name; emptied with the table.
static const int MODEL_ICONS_MISSING_MAX = 64;
static char model_icons_missing[MODEL_ICONS_MISSING_MAX][256];
static int model_icons_missing_total = 0;

static int model_icon_known_missing(const char *file_name)
{
    for (int i = 0; i < model_icons_missing_total; i++)
        if (strcmp(model_icons_missing[i], file_name) == 0)
            return 1;
    return 0;
}

// The tile of an icon that exists, else the fallback library model (the node keeps
// naming the icon, so the page still asks for it once the icon is installed).
static int32_t model_return_icon_tile(const char *file_name)
{
    if (model_icon_known_missing(file_name) || !platform_icon_exists(model_icon_name(file_name))) {
        if (!model_icon_known_missing(file_name) && model_icons_missing_total < MODEL_ICONS_MISSING_MAX)
            str_copy(model_icons_missing[model_icons_missing_total++], file_name, 256);
        return model_return_model_id(MODEL_ICON_FALLBACK);
    }
    if (model_icon_build(file_name, &models[models_total]))
        return 0;
    return models_total++;
}

void model_icon_forget_missing()
{
    model_icons_missing_total = 0;
}

int32_t model_return_model_id(const char *file_name)
{
    if (!file_name)
        return 0;
    for (int32_t i = 0; i < models_total; i++)
        if (strcmp(models[i].file_name, file_name) == 0)
            return i;
    if (models_total > MAX_MODELS - 1)
        return 0;
    if (model_icon_name(file_name))
        return model_return_icon_tile(file_name);
    if (model_load(file_name, &models[models_total], 1.0f))
        return 0;
    return models_total++;
}
