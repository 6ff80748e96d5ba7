// Shaping of text beyond Latin-1 (see text_shape.h): the faces (built-in ones from memory,
// system ones found by fontconfig for a character and read through a descriptor that was
// checked to be a regular file), the split into runs by direction, face and script, the
// HarfBuzz shaping of each run, and the runs put in visual order.
#include "text/text_shape.h"
#include "text/glyph_render.h"
#include "text/text_resources.h"
#include "support/read_file.h"
#include "support/utf8.h"
#include <fontconfig/fontconfig.h>
#include <harfbuzz/hb-ft.h>
#include <harfbuzz/hb.h>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unistd.h>
#include <unordered_map>

int text_shape_use_system_fonts = 1;

// ---- faces --------------------------------------------------------------------------------

// Faces 0 .. TEXT_FACES - 1 are the built-in ones; system fonts follow, up to a bound, so
// a page of many scripts never opens more than a handful of files.
constexpr int TEXT_SHAPE_FACES_MAX = 32;
constexpr int64_t TEXT_SHAPE_FONT_FILE_CAP = (int64_t)256 << 20;

struct text_shape_face_entry {
    FT_Face face = nullptr;
    hb_font_t *font = nullptr;
    std::string file;    // system fonts: the file and the face's index in it
    int index = 0;
    FT_StreamRec stream{};
    int fd = -1;
};
static FT_Library text_shape_library;
static text_shape_face_entry text_shape_faces[TEXT_SHAPE_FACES_MAX];
static int text_shape_faces_total = TEXT_FACES;

static int text_shape_open_library()
{
    if (text_shape_library)
        return 0;
    if (text_glyph_library_open(&text_shape_library) != 0) {
        text_shape_library = nullptr;
        return 1;
    }
    return 0;
}

static void text_shape_attach_font(text_shape_face_entry *e)
{
    hb_face_t *face = hb_ft_face_create_referenced(e->face);
    e->font = hb_font_create(face);
    hb_face_destroy(face);
}

FT_Face text_shape_face(int source)
{
    if (source < 0 || source >= text_shape_faces_total || text_shape_open_library() != 0)
        return nullptr;
    text_shape_face_entry *e = &text_shape_faces[source];
    if (!e->face && source < TEXT_FACES) {
        size_t size = 0;
        const unsigned char *data = text_face_data(source, &size);
        if (!data || FT_New_Memory_Face(text_shape_library, data, (FT_Long)size, 0, &e->face) != 0)
            e->face = nullptr;
        else
            text_shape_attach_font(e);
    }
    return e->face;
}

int text_shape_builtin(int source)
{
    return source >= 0 && source < TEXT_FACES ? source : -1;
}

static unsigned long text_shape_stream_read(FT_Stream stream, unsigned long offset, unsigned char *buffer,
                                            unsigned long count)
{
    int fd = (int)stream->descriptor.value;
    if (count == 0)   // a seek: FreeType asks whether the offset lies inside the file
        return offset <= stream->size ? 0 : 1;
    unsigned long done = 0;
    while (done < count) {
        ssize_t n = pread(fd, buffer + done, count - done, (off_t)(offset + done));
        if (n <= 0)
            break;
        done += (unsigned long)n;
    }
    return done;
}

static void text_shape_stream_close(FT_Stream) {}

// Opens a system font file through a descriptor that was checked to be a regular file.
static int text_shape_open_file(const char *file, int index)
{
    for (int i = TEXT_FACES; i < text_shape_faces_total; i++)
        if (text_shape_faces[i].index == index && text_shape_faces[i].file == file)
            return text_shape_faces[i].face ? i : -1;
    if (text_shape_faces_total >= TEXT_SHAPE_FACES_MAX || text_shape_open_library() != 0)
        return -1;
    int source = text_shape_faces_total++;
    text_shape_face_entry *e = &text_shape_faces[source];
    e->file = file;
    e->index = index;
    int64_t size = 0;
    e->fd = read_file_open(file, TEXT_SHAPE_FONT_FILE_CAP, &size);
    if (e->fd < 0)
        return -1;
    e->stream = FT_StreamRec{};
    e->stream.size = (unsigned long)size;
    e->stream.descriptor.value = e->fd;
    e->stream.read = text_shape_stream_read;
    e->stream.close = text_shape_stream_close;
    FT_Open_Args args{};
    args.flags = FT_OPEN_STREAM;
    args.stream = &e->stream;
    if (FT_Open_Face(text_shape_library, &args, index, &e->face) != 0) {
        e->face = nullptr;
        close(e->fd);
        e->fd = -1;
        return -1;
    }
    text_shape_attach_font(e);
    return source;
}

// ---- fontconfig fallback ---------------------------------------------------------------------

// The system's sans-serif fonts in fontconfig's order of preference, regular and bold,
// sorted once; a character takes the first of them that has it.
static FcFontSet *text_shape_sorted[2];
static int text_shape_fc_ready;
static std::unordered_map<uint32_t, int> text_shape_fallback_of;   // (code point, bold) -> face

static FcFontSet *text_shape_sorted_fonts(int bold)
{
    if (!text_shape_fc_ready) {
        text_shape_fc_ready = FcInit() ? 1 : -1;
    }
    if (text_shape_fc_ready < 0)
        return nullptr;
    if (!text_shape_sorted[bold]) {
        FcPattern *pattern = FcNameParse((const FcChar8 *)"sans-serif");
        if (!pattern)
            return nullptr;
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        text_shape_sorted[bold] = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
        FcPatternDestroy(pattern);
    }
    return text_shape_sorted[bold];
}

// The face of a system font that has the code point, or -1.
static int text_shape_fallback(int32_t code_point, int bold)
{
    if (!text_shape_use_system_fonts)
        return -1;
    uint32_t key = (uint32_t)code_point | (bold ? 0x80000000u : 0);
    auto found = text_shape_fallback_of.find(key);
    if (found != text_shape_fallback_of.end())
        return found->second;
    int source = -1;
    if (FcFontSet *set = text_shape_sorted_fonts(bold))
        for (int i = 0; i < set->nfont && source < 0; i++) {
            FcCharSet *charset = nullptr;
            FcChar8 *file = nullptr;
            int index = 0;
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &charset) != FcResultMatch ||
                !FcCharSetHasChar(charset, (FcChar32)code_point) ||
                FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
            int opened = text_shape_open_file((const char *)file, index);
            FT_Face face = opened >= 0 ? text_shape_faces[opened].face : nullptr;
            // Colour bitmap fonts have no outlines to draw with a halo.
            if (face && FT_IS_SCALABLE(face) && FT_Get_Char_Index(face, (FT_ULong)code_point) != 0)
                source = opened;
        }
    text_shape_fallback_of[key] = source;
    return source;
}

// ---- characters ------------------------------------------------------------------------------

int text_shape_latin1_only(const char *text, size_t length)
{
    for (size_t i = 0; i < length; i++)
        if ((unsigned char)text[i] >= 0xC4)   // lead bytes of U+0100 and above
            return 0;
    // Below U+0100 the one thing shaping changes is a combining mark after a character,
    // and every mark lies above U+02FF: those texts were taken above.
    return 1;
}

enum { TEXT_BIDI_NEUTRAL, TEXT_BIDI_LTR, TEXT_BIDI_RTL };

static hb_unicode_funcs_t *text_shape_unicode()
{
    static hb_unicode_funcs_t *funcs = hb_unicode_funcs_get_default();
    return funcs;
}

static hb_script_t text_shape_script(int32_t code_point)
{
    return code_point < 0 ? HB_SCRIPT_COMMON : hb_unicode_script(text_shape_unicode(), (hb_codepoint_t)code_point);
}

// Letters and digits are strong: right to left in the scripts written so, left to right in
// the others. Everything else takes the direction around it.
static int text_shape_strong(int32_t code_point)
{
    if (code_point < 0 || !utf8_is_letter_or_digit(code_point))
        return TEXT_BIDI_NEUTRAL;
    hb_script_t script = text_shape_script(code_point);
    return hb_script_get_horizontal_direction(script) == HB_DIRECTION_RTL ? TEXT_BIDI_RTL : TEXT_BIDI_LTR;
}

// Scripts whose letters stand apart take the font's letter spacing after each character;
// in the others (joined or stacked letters) spacing would break them apart.
static int text_shape_spaced_script(hb_script_t script)
{
    static const hb_script_t spaced[] = {
        HB_SCRIPT_COMMON,   HB_SCRIPT_INHERITED, HB_SCRIPT_LATIN,    HB_SCRIPT_GREEK,  HB_SCRIPT_CYRILLIC,
        HB_SCRIPT_ARMENIAN, HB_SCRIPT_GEORGIAN,  HB_SCRIPT_HEBREW,   HB_SCRIPT_HAN,    HB_SCRIPT_HIRAGANA,
        HB_SCRIPT_KATAKANA, HB_SCRIPT_HANGUL,    HB_SCRIPT_BOPOMOFO, HB_SCRIPT_ETHIOPIC,
    };
    return std::find(std::begin(spaced), std::end(spaced), script) != std::end(spaced);
}

struct text_shape_char {
    int32_t code_point;
    size_t at, bytes;   // where it stands in the text
    int direction;      // resolved: TEXT_BIDI_LTR or TEXT_BIDI_RTL
    int source;         // TEXT_SHAPE_ATLAS, TEXT_SHAPE_BOX or a face
    hb_script_t script;
};

// Decodes the text and gives every character its source: a Latin-1 character without marks
// after it stays with the font's own glyphs; any other takes the built-in face when it has
// it, a face that already draws the run when that has it (marks and punctuation stay with
// their letters), else a system font, else the box.
static void text_shape_sources(int face, const char *text, size_t length, std::vector<text_shape_char> &chars)
{
    chars.clear();
    for (size_t at = 0; at < length;) {
        int32_t code_point;
        size_t n = (size_t)utf8_decode(text + at, length - at, &code_point);
        chars.push_back({code_point, at, n, TEXT_BIDI_LTR, TEXT_SHAPE_ATLAS, text_shape_script(code_point)});
        at += n;
    }
    FT_Face builtin = text_shape_face(face);
    int bold = face == TEXT_FACE_BOLD || face == TEXT_FACE_SMALL_BOLD;
    for (size_t i = 0; i < chars.size(); i++) {
        text_shape_char &c = chars[i];
        bool marked = i + 1 < chars.size() && utf8_is_combining_mark(chars[i + 1].code_point);
        if (c.code_point < 0x100 && !marked)
            continue;
        int previous = i > 0 ? chars[i - 1].source : TEXT_SHAPE_BOX;
        FT_Face previous_face = text_shape_face(previous);
        bool common = c.script == HB_SCRIPT_COMMON || c.script == HB_SCRIPT_INHERITED;
        if (common && previous_face && FT_Get_Char_Index(previous_face, (FT_ULong)c.code_point) != 0)
            c.source = previous;
        else if (builtin && FT_Get_Char_Index(builtin, (FT_ULong)c.code_point) != 0)
            c.source = face;
        else if (int found = text_shape_fallback(c.code_point, bold); found >= 0)
            c.source = found;
        else
            c.source = TEXT_SHAPE_BOX;
    }
}

// The direction of every character: strong ones their own; a neutral one the direction on
// both sides of it when they agree, else the text's (its first strong character's).
static void text_shape_directions(std::vector<text_shape_char> &chars, int *paragraph)
{
    *paragraph = TEXT_BIDI_LTR;
    for (const text_shape_char &c : chars)
        if (int s = text_shape_strong(c.code_point); s != TEXT_BIDI_NEUTRAL) {
            *paragraph = s;
            break;
        }
    std::vector<int> strong(chars.size());
    for (size_t i = 0; i < chars.size(); i++)
        strong[i] = text_shape_strong(chars[i].code_point);
    int before = *paragraph;
    for (size_t i = 0; i < chars.size(); i++) {
        if (strong[i] != TEXT_BIDI_NEUTRAL) {
            chars[i].direction = before = strong[i];
            continue;
        }
        if (utf8_is_combining_mark(chars[i].code_point) && i > 0) {
            chars[i].direction = chars[i - 1].direction;
            continue;
        }
        int after = *paragraph;
        for (size_t j = i + 1; j < chars.size(); j++)
            if (strong[j] != TEXT_BIDI_NEUTRAL) {
                after = strong[j];
                break;
            }
        chars[i].direction = before == after ? before : *paragraph;
    }
}

// ---- runs -------------------------------------------------------------------------------------

struct text_shape_run {
    size_t first, count;   // characters
    int level;             // 0 left to right in a left-to-right text, 1 right to left, 2 left
                           // to right inside a right-to-left text
    std::vector<text_shaped_glyph> glyphs;   // visual order
};

static bool text_shape_same_run(const text_shape_char &a, const text_shape_char &b)
{
    if (a.direction != b.direction || a.source != b.source)
        return false;
    if (a.source < 0)   // atlas characters and boxes go one by one within their direction
        return a.source == TEXT_SHAPE_ATLAS;
    bool common = b.script == HB_SCRIPT_COMMON || b.script == HB_SCRIPT_INHERITED;
    return common || a.script == b.script || a.script == HB_SCRIPT_COMMON;
}

static hb_script_t text_shape_run_script(const std::vector<text_shape_char> &chars, const text_shape_run &run)
{
    for (size_t i = run.first; i < run.first + run.count; i++)
        if (chars[i].script != HB_SCRIPT_COMMON && chars[i].script != HB_SCRIPT_INHERITED)
            return chars[i].script;
    return HB_SCRIPT_COMMON;
}

static void text_shape_run_glyphs(const std::vector<text_shape_char> &chars, text_shape_run &run, const char *text,
                                  double pixels, hb_buffer_t *buffer)
{
    const text_shape_char &first = chars[run.first];
    bool rtl = first.direction == TEXT_BIDI_RTL;
    if (first.source == TEXT_SHAPE_ATLAS || first.source == TEXT_SHAPE_BOX) {
        int32_t box_advance = (int32_t)std::lround(pixels * 0.6) * 64;
        for (size_t k = 0; k < run.count; k++) {
            const text_shape_char &c = chars[rtl ? run.first + run.count - 1 - k : run.first + k];
            bool atlas = c.source == TEXT_SHAPE_ATLAS;
            run.glyphs.push_back({c.source, atlas ? (uint32_t)(c.code_point < 0 ? 0xFFFFFFFFu : (uint32_t)c.code_point) : 0,
                                  atlas ? 0 : box_advance, 0, 0, 1});
        }
        return;
    }
    text_shape_face(first.source);
    hb_font_t *font = text_shape_faces[first.source].font;
    if (!font)
        return;
    int scale = (int)std::lround(pixels * 64.0);
    hb_font_set_scale(font, scale, scale);
    hb_buffer_clear_contents(buffer);
    size_t start = first.at, end = chars[run.first + run.count - 1].at + chars[run.first + run.count - 1].bytes;
    hb_buffer_add_utf8(buffer, text + start, (int)(end - start), 0, (int)(end - start));
    hb_script_t script = text_shape_run_script(chars, run);
    hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, script);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned int n = 0;
    const hb_glyph_info_t *info = hb_buffer_get_glyph_infos(buffer, &n);
    const hb_glyph_position_t *pos = hb_buffer_get_glyph_positions(buffer, nullptr);
    uint8_t spaced_script = (uint8_t)text_shape_spaced_script(script);
    for (unsigned int i = 0; i < n; i++) {
        bool cluster_end = i + 1 == n || info[i + 1].cluster != info[i].cluster;
        run.glyphs.push_back({first.source, info[i].codepoint, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset,
                              (uint8_t)(cluster_end && spaced_script)});
    }
}

// Puts runs in visual order: from the highest level down to 1, every stretch of runs at
// that level or above is reversed.
static void text_shape_reorder(std::vector<text_shape_run> &runs)
{
    int highest = 0;
    for (const text_shape_run &r : runs)
        highest = std::max(highest, r.level);
    for (int level = highest; level >= 1; level--)
        for (size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                i++;
                continue;
            }
            size_t j = i;
            while (j < runs.size() && runs[j].level >= level)
                j++;
            std::reverse(runs.begin() + (long)i, runs.begin() + (long)j);
            i = j;
        }
}

static void text_shape_make(int face, double pixels, const char *text, size_t length,
                            std::vector<text_shaped_glyph> &out)
{
    static std::vector<text_shape_char> chars;
    static hb_buffer_t *buffer = hb_buffer_create();
    text_shape_sources(face, text, length, chars);
    int paragraph;
    text_shape_directions(chars, &paragraph);
    std::vector<text_shape_run> runs;
    for (size_t i = 0; i < chars.size(); i++) {
        if (!runs.empty() && text_shape_same_run(chars[runs.back().first + runs.back().count - 1], chars[i])) {
            runs.back().count++;
            continue;
        }
        int rtl = chars[i].direction == TEXT_BIDI_RTL;
        int level = paragraph == TEXT_BIDI_RTL ? (rtl ? 1 : 2) : (rtl ? 1 : 0);
        runs.push_back({i, 1, level, {}});
    }
    for (text_shape_run &run : runs)
        text_shape_run_glyphs(chars, run, text, pixels, buffer);
    text_shape_reorder(runs);
    out.clear();
    for (const text_shape_run &run : runs)
        out.insert(out.end(), run.glyphs.begin(), run.glyphs.end());
}

// ---- the cache ----------------------------------------------------------------------------------

// Shaped texts by face, size and text; emptied when it grows past its bound, so memory stays
// bounded however many texts pass.
constexpr size_t TEXT_SHAPE_CACHE_MAX = 8192;
static std::unordered_map<std::string, std::vector<text_shaped_glyph>> text_shape_cache;

const std::vector<text_shaped_glyph> &text_shape(int face, double pixels, const char *text, size_t length)
{
    std::string key(text, length);
    int32_t size64 = (int32_t)std::lround(pixels * 64.0);
    key.push_back('\0');
    key.push_back((char)face);
    key.append((const char *)&size64, sizeof size64);
    auto found = text_shape_cache.find(key);
    if (found != text_shape_cache.end())
        return found->second;
    if (text_shape_cache.size() >= TEXT_SHAPE_CACHE_MAX)
        text_shape_cache.clear();
    std::vector<text_shaped_glyph> &glyphs = text_shape_cache[key];
    text_shape_make(face, pixels, text, length, glyphs);
    return glyphs;
}

void text_shape_release()
{
    text_shape_cache.clear();
    text_shape_fallback_of.clear();
    for (int i = 0; i < text_shape_faces_total; i++) {
        text_shape_face_entry *e = &text_shape_faces[i];
        if (e->font)
            hb_font_destroy(e->font);
        if (e->face)
            FT_Done_Face(e->face);
        if (e->fd >= 0)
            close(e->fd);
        *e = text_shape_face_entry{};
    }
    text_shape_faces_total = TEXT_FACES;
    for (FcFontSet *&set : text_shape_sorted)
        if (set) {
            FcFontSetDestroy(set);
            set = nullptr;
        }
    if (text_shape_library)
        FT_Done_FreeType(text_shape_library);
    text_shape_library = nullptr;
}
