// Tests of the model table, the OBJ/MTL reader, the default object and the model report.
// Every test works in its own temporary models folder.
#include <gtest/gtest.h>

#include "models/model.h"
#include "models/model_info.h"
#include "support/console.h"
#include "support/paths.h"
#include "support/read_file.h"
#include "test_special_files.h"

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace {

// Path of the current test's temporary folder, without a trailing slash; users add "/" themselves.
// SetUp gives it a new value before each test, so no path built from it may be kept from one test
// to the next.
std::string model_test_dir;

// Makes the Nth allocation through the model hook fail (0: none fails).
int alloc_fail_at;
// Calls made to failing_realloc since a test last set this to zero. It is raised before the
// comparison, so the first call is number 1 and an alloc_fail_at of 0 matches none. A test must
// zero it before each load it wants to measure.
int alloc_count;

// Stands in for model_realloc. On the chosen call it returns nullptr without touching block, as
// realloc itself does when it fails, so the old block still belongs to the caller. Later calls
// succeed again because the count has moved past alloc_fail_at; one run therefore tests exactly
// one failure.
void *failing_realloc(void *block, size_t size)
{
    if (++alloc_count == alloc_fail_at)
        return nullptr;
    return realloc(block, size);
}

class ModelTest : public ::testing::Test {
protected:
    // Sized from the global itself, so that the memcpy calls in SetUp and TearDown always move the
    // whole array and never run past either end.
    char saved_dir[sizeof object_dir_location];

    // The folder and the allocation hook are put in place before model_init, because building the
    // default object allocates through the hook. A test thus starts with models[0] filled and
    // models_total at 1.
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/pelmora_model_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        model_test_dir = tmpl;
        memcpy(saved_dir, object_dir_location, sizeof saved_dir);
        str_copy(object_dir_location, (model_test_dir + "/").c_str(), sizeof object_dir_location);
        model_realloc = model_realloc_default;
        model_init();
    }

    // Runs even when a test stopped early at a failed ASSERT. That is why the hook and the models
    // folder are put back here and not left to the tests that change them.
    void TearDown() override
    {
        model_unload_models();
        model_realloc = model_realloc_default;
        memcpy(object_dir_location, saved_dir, sizeof saved_dir);
        std::string cmd = "rm -rf '" + model_test_dir + "'";
        ASSERT_EQ(system(cmd.c_str()), 0);
    }

    // Writes text.size() bytes in binary mode, so NUL bytes and carriage returns reach the file as
    // given. Note that a failed ASSERT returns from this helper only; the calling test goes on and
    // will usually fail at its next load.
    static void write(const std::string &name, const std::string &text)
    {
        std::string path = model_test_dir + "/" + name;
        FILE *f = fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        ASSERT_EQ(fwrite(text.data(), 1, text.size(), f), text.size());
        fclose(f);
    }

    // Loads text as "t.obj" (with the library text as "t.mtl" when given).
    static int load(model_record *m, const std::string &obj, const std::string &mtl = "", float scale = 1.0f)
    {
        // Both files are overwritten by each call, but t.mtl is left alone when mtl is empty. A
        // library from an earlier load in the same test therefore stays in the folder and would be
        // found by a text that names it.
        write("t.obj", obj);
        if (!mtl.empty())
            write("t.mtl", mtl);
        return model_load("t.obj", m, scale);
    }
};

// Every face that is drawn refers only to vertices, normals and materials that exist.
void expect_faces_inside(const model_record *m)
{
    // Being a void function, it can use ASSERT, which leaves this loop at the first bad face but
    // does not stop the caller. Material -1 means none, so the upper check also holds for a model
    // whose material_total is 0.
    for (int32_t i = 0; i < m->face_total; i++) {
        const face_record *f = &m->faces[i];
        ASSERT_GE(f->vertex_count, 0);
        ASSERT_LE(f->vertex_count, 3);
        ASSERT_GE(f->material, -1);
        ASSERT_LT(f->material, m->material_total);
        // A face with any other count is not drawn, so nothing is asked of its indices. Without
        // this skip a retired or short face could fail the range checks below.
        if (f->vertex_count != 3)
            continue;
        for (int c = 0; c < 3; c++) {
            ASSERT_GE(f->vertex[c], 0) << "face " << i;
            ASSERT_LT(f->vertex[c], m->vertex_total) << "face " << i;
            ASSERT_GE(f->normal[c], 0) << "face " << i;
            ASSERT_LT(f->normal[c], m->normal_total) << "face " << i;
        }
    }
}

// Coordinates lie in one flat array, three floats to a vertex, so index 2 starts at float 6.
// Neither helper checks its index against the totals; the caller has to.
const float *vertex_at(const model_record *m, int i) { return m->vertices + 3 * i; }
const float *normal_at(const model_record *m, int i) { return m->normals + 3 * i; }

// Gives the eight corners of a cube from -1 to 1. Bit 0 of i picks the sign of x, bit 1 that of y
// and bit 2 that of z: i = 5 gives "v 1 -1 1". Each line ends in a line feed, so more lines can be
// appended directly.
std::string cube_vertices()
{
    std::string s;
    for (int i = 0; i < 8; i++)
        s += std::string("v ") + (i & 1 ? "1" : "-1") + (i & 2 ? " 1" : " -1") + (i & 4 ? " 1\n" : " -1\n");
    return s;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Vertices and extents

TEST_F(ModelTest, ExtentsHoldTheOriginAndAMargin)
{
    // The extents start from the origin and not from the first vertex, and get 0.5 on each side
    // after scaling. In the first row x runs from 1 to 3, yet min_x is -0.5. In the third, scale 2
    // turns x = 3 into 6 and then 6.5, and y = -4 into -8 and then -8.5; a margin added before
    // scaling would give 7 and -9.
    struct row {
        const char *obj;
        float scale;
        float lo[3], hi[3];
    } rows[] = {
        {"v 1 0 0\nv 3 0 0\nv 2 0 0\n", 1.0f, {-0.5f, -0.5f, -0.5f}, {3.5f, 0.5f, 0.5f}},
        {"v 1 -2 5\nv 3 -4 6\n", 1.0f, {-0.5f, -4.5f, -0.5f}, {3.5f, 0.5f, 6.5f}},
        {"v 1 -2 5\nv 3 -4 6\n", 2.0f, {-0.5f, -8.5f, -0.5f}, {6.5f, 0.5f, 12.5f}},
        {"", 1.0f, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.obj);
        model_record m;
        ASSERT_EQ(load(&m, r.obj, "", r.scale), 0);
        EXPECT_FLOAT_EQ(m.min_x, r.lo[0]);
        EXPECT_FLOAT_EQ(m.min_y, r.lo[1]);
        EXPECT_FLOAT_EQ(m.min_z, r.lo[2]);
        EXPECT_FLOAT_EQ(m.max_x, r.hi[0]);
        EXPECT_FLOAT_EQ(m.max_y, r.hi[1]);
        EXPECT_FLOAT_EQ(m.max_z, r.hi[2]);
        model_unload(&m);
    }
    model_record cube;
    ASSERT_EQ(load(&cube, cube_vertices()), 0);
    for (float v : {cube.min_x, cube.min_y, cube.min_z})
        EXPECT_FLOAT_EQ(v, -1.5f);
    for (float v : {cube.max_x, cube.max_y, cube.max_z})
        EXPECT_FLOAT_EQ(v, 1.5f);
    EXPECT_EQ(cube.vertex_total, 8);
    EXPECT_EQ(cube.display_list_built, 0);
    model_unload(&cube);
}

// The normal (0.5, 0.25, 1) is not of unit length and must come back exactly as written: the
// loader neither scales it nor normalises it.
TEST_F(ModelTest, VerticesAreScaledNormalsAreNot)
{
    model_record m;
    ASSERT_EQ(load(&m, "v 1 2 3\nvn 0.5 0.25 1\n", "", 4.0f), 0);
    ASSERT_EQ(m.vertex_total, 1);
    ASSERT_EQ(m.normal_total, 1);
    EXPECT_FLOAT_EQ(m.vertices[0], 4.0f);
    EXPECT_FLOAT_EQ(m.vertices[1], 8.0f);
    EXPECT_FLOAT_EQ(m.vertices[2], 12.0f);
    EXPECT_FLOAT_EQ(m.normals[0], 0.5f);
    EXPECT_FLOAT_EQ(m.normals[1], 0.25f);
    EXPECT_FLOAT_EQ(m.normals[2], 1.0f);
    model_unload(&m);
}

// Numbers read as strtod reads them in the C locale.
TEST_F(ModelTest, NumbersReadAsStrtodReadsThem)
{
    // Covers signs, a missing digit before or after the point, hexadecimal, overflow to infinity,
    // underflow to zero and text after the number. "7abc" reads as 7, and "1e+" as 1 because its
    // exponent is incomplete.
    const char *texts[] = {"1.5", "+2", "-0.25", ".5", "5.", "1e3", "1E-2", "0x10", "-0x1.8p1",
                           "1e39", "-1e39", "1e-50", "inf", "-INFINITY", "3.4028235e38",
                           "0.1000000000000000055511151231257827", "7abc", "1e+"};
    for (const char *t : texts) {
        SCOPED_TRACE(t);
        model_record m;
        ASSERT_EQ(load(&m, std::string("v ") + t + "\n"), 0);
        ASSERT_EQ(m.vertex_total, 1);
        // Compared byte by byte, so that a wrong sign on a zero or a last-bit rounding error is
        // caught; a comparison of values would take -0 and 0 as equal.
        float expected = strtof(t, nullptr);
        EXPECT_EQ(memcmp(&m.vertices[0], &expected, sizeof expected), 0) << m.vertices[0] << " vs " << expected;
        model_unload(&m);
    }
    model_record m;
    ASSERT_EQ(load(&m, "v 1e3 -0x1p1 +.5\n"), 0);
    EXPECT_EQ(m.vertices[0], 1000.0f);
    EXPECT_EQ(m.vertices[1], -2.0f);
    EXPECT_EQ(m.vertices[2], 0.5f);
    model_unload(&m);
    // NaN is kept out of the table above, since its bytes may differ from what strtof gives and it
    // never compares equal; isnan is the usable test.
    ASSERT_EQ(load(&m, "v nan 1 2\n"), 0);
    EXPECT_TRUE(std::isnan(m.vertices[0]));
    EXPECT_FLOAT_EQ(m.min_x, -0.5f);   // a NaN never widens the extents
    model_unload(&m);
}

// Plain decimals take a short path of their own; it must round exactly as strtod does.
TEST_F(ModelTest, ShortDecimalsRoundAsStrtod)
{
    // A fixed seed makes every run test the same 20000 numbers, so a failure can be repeated.
    unsigned seed = 12345;
    // The comma operator first advances the seed, then yields its upper 24 bits. The low bits of
    // such a generator repeat after very few steps and would give poor digits. Unsigned arithmetic
    // is needed, as it wraps by definition.
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 8) & 0xFFFFFF; };
    std::string text;
    std::vector<std::string> numbers;
    for (int i = 0; i < 20000; i++) {
        // Up to nine digits on each side of the point. With whole 3 and part 2 the five digits
        // 12345 become "-123.45"; with part 0 the number ends in a point. If both are 0, one digit
        // is supplied and the result is "-.0", since a bare point is no number.
        int whole = (int)(next() % 10), part = (int)(next() % 10);
        std::string digits;
        for (int k = 0; k < whole + part; k++)
            digits += (char)('0' + next() % 10);
        if (digits.empty())
            digits = "0";
        std::string number = "-" + digits.substr(0, whole) + "." + digits.substr(whole);
        numbers.push_back(number);
        // The same digits are written as x with the minus sign and as y without it, so both signs
        // are tested from one number.
        text += "v " + number + " " + number.substr(1) + " 0\n";
    }
    model_record m;
    ASSERT_EQ(load(&m, text), 0);
    ASSERT_EQ(m.vertex_total, (int32_t)numbers.size());
    int wrong = 0;
    for (size_t i = 0; i < numbers.size(); i++) {
        float negative = strtof(numbers[i].c_str(), nullptr), positive = strtof(numbers[i].c_str() + 1, nullptr);
        // memcmp also tells -0 from 0, which numbers made of zero digits need. At most five
        // mismatches are printed, while wrong goes on counting, so a broken reader does not flood
        // the log with 20000 messages.
        if (memcmp(&m.vertices[3 * i], &negative, 4) != 0 || memcmp(&m.vertices[3 * i + 1], &positive, 4) != 0)
            if (wrong++ < 5)
                ADD_FAILURE() << numbers[i] << ": " << m.vertices[3 * i] << " vs " << negative;
        // The negative value is used on purpose: material_float_to_value cuts values above 1 down
        // to 1 but leaves negative ones as they are, so it can be compared directly with strtof.
        EXPECT_EQ(material_float_to_value(numbers[i].c_str()), negative);
    }
    EXPECT_EQ(wrong, 0);
    model_unload(&m);
}

// A file much larger than the reader's buffer: lines of every length cross its end.
TEST_F(ModelTest, LargeFilesReadAcrossTheBuffer)
{
    std::string obj = "mtllib t.mtl\n";
    std::vector<int> expected_material;
    // current follows what the loader should hold as the current material: -1 until the first
    // "usemtl", then 0 for a or 1 for b, their order in the library.
    int vertices = 0, current = -1;
    for (int i = 0; vertices < 40000; i++) {
        if (i % 97 == 0) {
            obj += std::string(1500 + i % 13, ' ') + "\n";   // a long line read in pieces
            continue;
        }
        // At i = 89 the line is "usemtl a", at i = 178 "usemtl b", so the material alternates
        // through the file. A change lost at the buffer's end would show as wrong materials on the
        // faces that follow.
        if (i % 89 == 0) {
            obj += i % 2 ? "usemtl a\n" : "usemtl b\n";
            current = i % 2 ? 0 : 1;
            continue;
        }
        // Each vertex has its own index as x, so a line lost, doubled or cut shows at once as a
        // wrong value. The 0 to 36 extra spaces vary the line lengths and so shift where lines
        // meet the end of the buffer.
        obj += "v " + std::to_string(vertices) + std::string(i % 37, ' ') + " 0 0\n";
        vertices++;
        // A face names the three newest vertices, counted from 1: after the third vertex it is "f
        // 1 2 3". All vertices lie on one line, so these triangles have no area, but they are kept
        // as faces with three references all the same.
        if (vertices >= 3 && i % 3 == 0) {
            obj += "f " + std::to_string(vertices - 2) + " " + std::to_string(vertices - 1) + " " +
                   std::to_string(vertices) + "\n";
            expected_material.push_back(current);
        }
    }
    // Guards the test itself: the text must exceed 1572864 bytes, or it might no longer cross the
    // end of the buffer.
    ASSERT_GT(obj.size(), (size_t)3 << 19);
    model_record m;
    ASSERT_EQ(load(&m, obj, "newmtl a\n\nnewmtl b\n"), 0);
    ASSERT_EQ(m.vertex_total, vertices);
    for (int i = 0; i < vertices; i++)
        ASSERT_EQ(m.vertices[3 * i], (float)i) << i;
    ASSERT_EQ(m.face_total, (int32_t)expected_material.size());
    for (int32_t i = 0; i < m.face_total; i++) {
        ASSERT_EQ(m.faces[i].vertex_count, 3) << i;
        ASSERT_EQ(m.faces[i].material, expected_material[i]) << i;
    }
    model_unload(&m);
}

// On a vertex line the first text that is no number ends the reading, and the rest stays 0: "v 1
// abc 3" gives 1, 0, 0 and not 1, 0, 3. Colour lines in a library differ, as the "Kd 0.5 abc 0.25"
// row of MaterialLines shows.
TEST_F(ModelTest, MissingNumbersReadAsZero)
{
    struct row {
        const char *obj;
        float xyz[3];
    } rows[] = {
        {"v 1\n", {1, 0, 0}},
        {"v 1 2\n", {1, 2, 0}},
        {"v\t1\t2\t3\n", {0, 0, 0}},   // "v\t" is not a vertex line; see below
        {"v 1 abc 3\n", {1, 0, 0}},
        {"v 1,2,3\n", {1, 0, 0}},
        {"v  -1   -2 \t -3 \r\n", {-1, -2, -3}},
        {"v +-1 2 3\n", {0, 0, 0}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.obj);
        model_record m;
        ASSERT_EQ(load(&m, r.obj), 0);
        if (strncmp(r.obj, "v ", 2) != 0) {
            EXPECT_EQ(m.vertex_total, 0);
        } else {
            ASSERT_EQ(m.vertex_total, 1);
            for (int i = 0; i < 3; i++)
                EXPECT_FLOAT_EQ(m.vertices[i], r.xyz[i]);
        }
        model_unload(&m);
    }
}

// ---------------------------------------------------------------------------------------
// Faces

TEST_F(ModelTest, FaceReferences)
{
    // References in the file count from 1, the expected columns from 0. In "f 1/5/3" the middle
    // number, a texture reference, is ignored, leaving vertex 0 and normal 2. A fourth reference
    // is dropped, so a quad becomes the triangle of its first three corners. Reading stops at the
    // first reference that is no number.
    std::string verts = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 0 0 1\nv 1 0 1\nv 0 1 1\nv 1 1 1\nv 2 2 2\n";
    std::string norms = "vn 1 0 0\nvn 0 1 0\nvn 0 0 1\nvn -1 0 0\nvn 0 -1 0\nvn 0 0 -1\nvn 1 1 0\nvn 0 1 1\n";
    struct row {
        const char *face;
        int count;
        int v[3], n[3];
    } rows[] = {
        {"f 1/1/1 2/2/2 3/3/3 4/4/4", 3, {0, 1, 2}, {0, 1, 2}},
        {"f 5//7 6//8 9//2", 3, {4, 5, 8}, {6, 7, 1}},
        {"f 1/5/3 2/6/2 3/7/1", 3, {0, 1, 2}, {2, 1, 0}},
        {"f  1//1\t2//2   3//3  \r", 3, {0, 1, 2}, {0, 1, 2}},
        {"f 1//1 2//2", 2, {0, 1, -1}, {0, 1, -1}},
        {"f 1//1", 1, {0, -1, -1}, {0, -1, -1}},
        {"f ", 0, {-1, -1, -1}, {-1, -1, -1}},
        {"f x 1 2", 0, {-1, -1, -1}, {-1, -1, -1}},
        {"f 1//1 x 2//2", 1, {0, -1, -1}, {0, -1, -1}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.face);
        model_record m;
        ASSERT_EQ(load(&m, verts + norms + r.face + "\n"), 0);
        // All eight normals come from the text. A ninth would mean that a flat normal was added
        // although the face had valid normals of its own.
        EXPECT_EQ(m.normal_total, 8);
        if (r.count < 3) {
            // Never drawn and without a material: not kept.
            EXPECT_EQ(m.face_total, 0);
            model_unload(&m);
            continue;
        }
        ASSERT_EQ(m.face_total, 1);
        const face_record &f = m.faces[0];
        EXPECT_EQ(f.vertex_count, r.count);
        for (int c = 0; c < 3; c++) {
            EXPECT_EQ(f.vertex[c], r.v[c]) << c;
            EXPECT_EQ(f.normal[c], r.n[c]) << c;
        }
        EXPECT_EQ(f.material, -1);
        EXPECT_EQ(m.normal_total, 8);
        model_unload(&m);
    }
}

// Faces may come before the vertices and normals they name: all are read before the
// faces are checked.
TEST_F(ModelTest, FacesMayPrecedeTheirVertices)
{
    model_record m;
    ASSERT_EQ(load(&m, "f 1//1 2//1 3//1\nv 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\n"), 0);
    ASSERT_EQ(m.face_total, 1);
    EXPECT_EQ(m.faces[0].vertex_count, 3);
    EXPECT_EQ(m.faces[0].normal[0], 0);
    // Still one normal: the face's reference to a normal read after it was accepted. Had the check
    // run too early, a flat normal would have been added.
    EXPECT_EQ(m.normal_total, 1);
    model_unload(&m);
}

// A face naming a vertex outside the array is kept but never drawn.
TEST_F(ModelTest, FaceWithVertexOutsideIsRetired)
{
    // With three vertices the valid references are 1 to 3. Zero, 4 and negative numbers lie
    // outside; a negative one is not counted back from the end. The long numbers do not fit 32
    // bits, and 2147483648 is the first that does not, so a reader that let them wrap could land
    // on a wrong index.
    std::string head = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\n";
    const char *faces[] = {"f 0//1 1//1 2//1", "f 1//1 2//1 4//1", "f -1//1 2//1 3//1",
                           "f 1//1 99999999999999999999//1 3//1", "f 1//1 -99999999999//1 3//1",
                           "f 4 5", "f 2147483648//1 1//1 2//1"};
    for (const char *face : faces) {
        SCOPED_TRACE(face);
        model_record m;
        ASSERT_EQ(load(&m, head + face + "\n"), 0);
        if (strcmp(face, "f 4 5") == 0) {
            EXPECT_EQ(m.face_total, 0);   // two references: never kept
            model_unload(&m);
            continue;
        }
        ASSERT_EQ(m.face_total, 1);
        // Retiring sets vertex_count to 0 but leaves the record in the array, so face_total still
        // counts it. Code that draws must go by vertex_count.
        EXPECT_EQ(m.faces[0].vertex_count, 0);
        EXPECT_EQ(m.normal_total, 1);   // no flat normal for a face that is not drawn
        expect_faces_inside(&m);
        model_unload(&m);
    }
}

// A drawable face without valid normals gets its own flat normal.
TEST_F(ModelTest, FaceWithoutNormalsGetsAFlatNormal)
{
    // The flat normal is the normalised cross product of the edges from the first corner. For "f 1
    // 2 3" the edges (2, 0, 0) and (0, 3, 0) give (0, 0, 6), so (0, 0, 1). For vertices 2, 3 and 4
    // the product is (12, 8, 6), which is (6, 4, 3) over 7.8102497. Where the triangle has no
    // area, (0, 0, 1) is used.
    std::string head = "v 0 0 0\nv 2 0 0\nv 0 3 0\nv 0 0 4\nvn 0.6 0.8 0\n";
    struct row {
        const char *face;
        float n[3];
    } rows[] = {
        {"f 1 2 3", {0, 0, 1}},
        {"f 1 3 2", {0, 0, -1}},
        {"f 1/1 2/2 4/3", {0, -1, 0}},
        {"f 1//1 2//1 3//2", {0, 0, 1}},     // one normal outside the array
        {"f 1//1 2 3//1", {0, 0, 1}},        // one normal missing
        {"f 1//0 2//0 3//0", {0, 0, 1}},
        {"f 2//-5 3//1 4//1", {6.0f / 7.8102497f, 4.0f / 7.8102497f, 3.0f / 7.8102497f}},
        {"f 1 2 2", {0, 0, 1}},              // degenerate
        {"f 1 1 1", {0, 0, 1}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.face);
        model_record m;
        ASSERT_EQ(load(&m, head + r.face + "\n"), 0);
        ASSERT_EQ(m.face_total, 1);
        const face_record &f = m.faces[0];
        ASSERT_EQ(f.vertex_count, 3);
        // One normal from the text and one flat normal at index 1. A single missing or invalid
        // reference replaces the normals of all three corners, even those that were valid.
        ASSERT_EQ(m.normal_total, 2);
        for (int c = 0; c < 3; c++)
            EXPECT_EQ(f.normal[c], 1);
        for (int i = 0; i < 3; i++)
            EXPECT_NEAR(normal_at(&m, 1)[i], r.n[i], 1e-5f) << i;
        model_unload(&m);
    }
}

// Flat normals are appended in face order after those of the file, one to a face and never shared.
// The second and third faces have the same corners in opposite order, so their normals point to +z
// and -z.
TEST_F(ModelTest, EachFaceWithoutNormalsGetsItsOwn)
{
    model_record m;
    ASSERT_EQ(load(&m, "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 1 0 0\nf 1//1 2//1 3//1\nf 1 2 3\nf 3 2 1\nf 1 2\n"), 0);
    ASSERT_EQ(m.face_total, 3);   // "f 1 2" is never drawn and not kept
    EXPECT_EQ(m.normal_total, 3);
    EXPECT_EQ(m.faces[0].normal[0], 0);
    EXPECT_EQ(m.faces[1].normal[0], 1);
    EXPECT_EQ(m.faces[2].normal[2], 2);
    EXPECT_FLOAT_EQ(normal_at(&m, 1)[2], 1.0f);
    EXPECT_FLOAT_EQ(normal_at(&m, 2)[2], -1.0f);
    expect_faces_inside(&m);
    model_unload(&m);
}

// ---------------------------------------------------------------------------------------
// Materials

TEST_F(ModelTest, MaterialValues)
{
    // Values are cut at 1 from above but not from below: -3 stays, and -1e39 becomes minus
    // infinity as a float, while 1e39 ends as 1. Leading blanks are skipped, text after the number
    // is ignored, and text without a number gives 0.
    struct row {
        const char *text;
        float value;
    } rows[] = {
        {"1.5", 1.0f}, {"0.25", 0.25f}, {"1", 1.0f}, {"-3", -3.0f}, {"abc", 0.0f}, {"", 0.0f},
        {" \t+0.5 x", 0.5f}, {"0x0.8p0", 0.5f}, {"1e39", 1.0f}, {"-1e39", -INFINITY},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(material_float_to_value(r.text), r.value);
    }
}

TEST_F(ModelTest, MaterialClearAndSearch)
{
    material_record mats[3];
    // Filled with a non-zero pattern first, so a field that material_clear forgot would show. The
    // cleared colours are black with a fourth component of 1, and illum is 2.
    memset(mats, 0x55, sizeof mats);
    for (material_record &m : mats)
        material_clear(&m);
    EXPECT_EQ(mats[0].shininess, 0.0f);
    EXPECT_EQ(mats[0].illum, 2);
    for (int i = 0; i < 4; i++) {
        float expected = i == 3 ? 1.0f : 0.0f;
        EXPECT_EQ(mats[1].ambient[i], expected);
        EXPECT_EQ(mats[1].diffuse[i], expected);
        EXPECT_EQ(mats[1].specular[i], expected);
    }
    // The search compares whole names with regard to case and returns the first match, which is
    // why "red" yields 0 and not 2. With a total of 0 it must not touch the table, since the table
    // may then be null.
    strcpy(mats[0].name, "red");
    strcpy(mats[1].name, "Green");
    strcpy(mats[2].name, "red");
    EXPECT_EQ(material_search(mats, 3, "red"), 0);
    EXPECT_EQ(material_search(mats, 3, "Green"), 1);
    EXPECT_EQ(material_search(mats, 3, "green"), -1);
    EXPECT_EQ(material_search(mats, 3, "re"), -1);
    EXPECT_EQ(material_search(mats, 3, "red "), -1);
    EXPECT_EQ(material_search(mats, 0, "red"), -1);
    EXPECT_EQ(material_search(nullptr, 0, "red"), -1);
}

// The Ns rows fit 128 * (1 - Ns / 1000) with the result held between 0 and 128: 500 gives 64, 0
// gives 128, 4000 gives 0. A material without an Ns line keeps 0 from material_clear. "Kd " is
// found anywhere in a line, so "map_Kd tex.png" reads as a colour of three non-numbers and sets
// the diffuse colour to 0.
TEST_F(ModelTest, MaterialLines)
{
    struct row {
        const char *mtl;
        int total;
        float shininess;
        float ambient[3], diffuse[3], specular[3];
        int illum;
    } rows[] = {
        {"newmtl a\nNs 500\n", 1, 64, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},
        {"newmtl a\nKd 1.5 0.5 0.2\n", 1, 0, {0, 0, 0}, {1, 0.5f, 0.2f}, {0, 0, 0}, 2},
        {"newmtl a\nNs 0\n", 1, 128, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},
        {"newmtl a\nNs 1000\n", 1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},
        {"newmtl a\nNs 4000\n", 1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},
        {"newmtl a\nNs -100\n", 1, 128, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},
        {"newmtl a\nNs nan\n", 1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},
        {"newmtl a\nKa 0.1 0.2 0.3\nKs 0.4   0.5 0.6\nillum 1\n", 1, 0, {0.1f, 0.2f, 0.3f}, {0, 0, 0}, {0.4f, 0.5f, 0.6f}, 1},
        {"newmtl a\n\tKd  0.5 -0.5 7\n", 1, 0, {0, 0, 0}, {0.5f, -0.5f, 1}, {0, 0, 0}, 2},
        {"newmtl a\nKd 0.5 0.5 0.5\nmap_Kd tex.png\n", 1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},
        {"newmtl a\nKd 0.5\n", 1, 0, {0, 0, 0}, {0.5f, 0, 0}, {0, 0, 0}, 2},
        {"newmtl a\nKd 0.5 abc 0.25\n", 1, 0, {0, 0, 0}, {0.5f, 0, 0.25f}, {0, 0, 0}, 2},
        {"newmtl a\nKd\t1\t1\t1\n", 1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},   // "Kd\t" is no colour line
        {"newmtl a\nillum 7\n", 1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 7},
        {"newmtl a\nillum x\n", 1, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0},
        {"newmtl a\r\nKd 1 0 0\r\nillum 3\r\n", 1, 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 3},
        {"newmtl a\nKd 1 0 0\n\nKd 0 1 0\n", 1, 0, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, 2},
        {"Kd 1 0 0\n", 0, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},
        {"", 0, 0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 2},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.mtl);
        write("m.mtl", r.mtl);
        material_record *mats = nullptr;
        int32_t total = material_load((model_test_dir + "/m.mtl").c_str(), &mats);
        ASSERT_EQ(total, r.total);
        // With no material found the array pointer is null, so there is nothing to check and
        // nothing to free.
        if (total == 0) {
            EXPECT_EQ(mats, nullptr);
            continue;
        }
        EXPECT_STREQ(mats[0].name, "a");
        EXPECT_FLOAT_EQ(mats[0].shininess, r.shininess);
        for (int i = 0; i < 3; i++) {
            EXPECT_FLOAT_EQ(mats[0].ambient[i], r.ambient[i]) << i;
            EXPECT_FLOAT_EQ(mats[0].diffuse[i], r.diffuse[i]) << i;
            EXPECT_FLOAT_EQ(mats[0].specular[i], r.specular[i]) << i;
        }
        EXPECT_EQ(mats[0].ambient[3], 1.0f);
        EXPECT_EQ(mats[0].diffuse[3], 1.0f);
        EXPECT_EQ(mats[0].specular[3], 1.0f);
        EXPECT_EQ(mats[0].illum, r.illum);
        material_unload(mats);
    }
}

// A blank line closes the open material. Without it a second "newmtl" is ignored and its lines
// change the first one: in the second row b never appears and a ends with red 0.5. In "# newmtl x"
// the eighth character is the "l", hence the name "l x". The s suffix keeps the NUL bytes, which a
// plain literal would end at.
TEST_F(ModelTest, MaterialsNeedBlankLinesBetweenThem)
{
    struct row {
        std::string mtl;
        std::vector<std::string> names;
        std::vector<float> red;   // diffuse red of each
    } rows[] = {
        {"newmtl a\nKd 1 0 0\n\nnewmtl b\nKd 0.5 0 0\n", {"a", "b"}, {1, 0.5f}},
        {"newmtl a\nKd 1 0 0\nnewmtl b\nKd 0.5 0 0\n", {"a"}, {0.5f}},
        {"newmtl a\nKd 1 0 0\n\n\n\nnewmtl b\n\nnewmtl c\nKd 0.25 0 0", {"a", "b", "c"}, {1, 0, 0.25f}},
        {"newmtl a\r\nKd 1 0 0\r\n\r\nnewmtl b\r\nKd 0.5 0 0\r\n", {"a", "b"}, {1, 0.5f}},
        {"newmtl a\nKd 1 0 0\n \nnewmtl b\nKd 0.5 0 0\n", {"a"}, {0.5f}},   // " \n" is two characters
        // "newmtl " anywhere opens a material named from the line's eighth character.
        {"newmtl  two words \nKd 1 0 0\n\n# newmtl x\n", {" two words ", "l x"}, {1, 0}},
        {"newmtl a\0hidden\nKd 1 0 0\n\0\nnewmtl b\n"s, {"a", "b"}, {1, 0}},
        {"newmtl abcdefghijklmnopqrstuvwxyz0123\n", {"abcdefghijklmnopqrstuvw"}, {0}},
        {"newmtl\nnewmtl a\n", {"a"}, {0}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.mtl);
        write("m.mtl", r.mtl);
        material_record *mats = nullptr;
        int32_t total = material_load((model_test_dir + "/m.mtl").c_str(), &mats);
        ASSERT_EQ(total, (int32_t)r.names.size());
        for (int32_t i = 0; i < total; i++) {
            EXPECT_EQ(std::string(mats[i].name), r.names[i]) << i;
            EXPECT_FLOAT_EQ(mats[i].diffuse[0], r.red[i]) << i;
        }
        material_unload(mats);
    }
}

TEST_F(ModelTest, MaterialFileMissing)
{
    // Starts from a pointer that is neither null nor valid, to show that material_load itself sets
    // it to null when there is nothing to load. Callers may then pass it on without a check of
    // their own.
    material_record *mats = (material_record *)1;
    EXPECT_EQ(material_load((model_test_dir + "/none.mtl").c_str(), &mats), 0);
    EXPECT_EQ(mats, nullptr);
    EXPECT_EQ(material_load(model_test_dir.c_str(), &mats), 0);   // a folder
}

// The library's indices are red 0, green 1, the second red 2 and the two long names 3 and 4. Both
// long names are the same after 23 characters, so asking for the last finds 3. Only the first
// "mtllib" counts: with other.mtl, which does not exist, named first, no materials load. A line
// holding both a face and "usemtl" changes the material and adds no face.
TEST_F(ModelTest, FacesTakeTheCurrentMaterial)
{
    std::string mtl = "newmtl red\nKd 1 0 0\n\nnewmtl green\nKd 0 1 0\n\nnewmtl red\nKd 0 0 1\n\n"
                      "newmtl a_very_long_material_name_1\n\nnewmtl a_very_long_material_name_2\n";
    struct row {
        const char *obj;
        std::vector<int> materials;
    } rows[] = {
        {"mtllib t.mtl\nf 1 2 3\nusemtl red\nf 1 2 3\nusemtl green\nf 1 2 3\n", {-1, 0, 1}},
        // The library is loaded before any face is read.
        {"usemtl green\nf 1 2 3\nmtllib t.mtl\nf 1 2 3\n", {1, 1}},
        {"mtllib t.mtl\nusemtl blue\nf 1 2 3\nusemtl Red\nf 1 2 3\nusemtl red \nf 1 2 3\n", {-1, -1, -1}},
        // "usemtl " anywhere in a line changes the material; the name is from the eighth character.
        {"mtllib t.mtl\nf 1 2 3 usemtl green\nf 1 2 3\n", {-1}},
        {"mtllib t.mtl\n# usemtl red\nf 1 2 3\n", {-1}},
        {"mtllib t.mtl\nusemtl  green\nf 1 2 3\n", {-1}},
        {"mtllib t.mtl\nusemtl green\r\nf 1 2 3\r\n", {1}},
        // Long names are cut to 23 characters on both sides; the first such material wins.
        {"mtllib t.mtl\nusemtl a_very_long_material_name_2\nf 1 2 3\n", {3}},
        {"usemtl red\nf 1 2 3\n", {-1}},
        {"mtllib t.mtl\nmtllib other.mtl\nusemtl green\nf 1 2 3\n", {1}},
        {"mtllib other.mtl\nmtllib t.mtl\nusemtl green\nf 1 2 3\n", {-1}},
        {"# uses mtllib t.mtl\nusemtl green\nf 1 2 3\n", {-1}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.obj);
        model_record m;
        ASSERT_EQ(load(&m, std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\n") + r.obj, mtl), 0);
        ASSERT_EQ(m.face_total, (int32_t)r.materials.size());
        for (int32_t i = 0; i < m.face_total; i++)
            EXPECT_EQ(m.faces[i].material, r.materials[i]) << i;
        expect_faces_inside(&m);
        model_unload(&m);
    }
}

// A library name without a slash is looked up in the folder of the model file, so the same
// "mat.mtl" gives x for sub/a.obj and y for a.obj. A name with a slash is opened as written, which
// makes a relative one depend on the working folder and not on the models folder.
TEST_F(ModelTest, LibraryBesideTheModelOrAsNamed)
{
    std::string fixtures = PELMORA_FIXTURES "/models/";
    str_copy(object_dir_location, fixtures.c_str(), sizeof object_dir_location);
    model_record m;
    ASSERT_EQ(model_load("sub/cube.obj", &m, 1.0f), 0);
    ASSERT_EQ(m.material_total, 2);
    EXPECT_STREQ(m.materials[0].name, "blue");
    EXPECT_STREQ(m.materials[1].name, "white");
    ASSERT_EQ(m.face_total, 12);
    EXPECT_EQ(m.faces[0].material, 0);
    EXPECT_EQ(m.faces[4].material, 1);
    EXPECT_EQ(m.faces[11].material, 0);
    EXPECT_STREQ(m.file_name, "sub/cube.obj");
    expect_faces_inside(&m);
    model_unload(&m);

    // A name with a slash is used unchanged: here an absolute path, and a relative one
    // that is not looked up beside the model.
    str_copy(object_dir_location, (model_test_dir + "/").c_str(), sizeof object_dir_location);
    mkdir((model_test_dir + "/sub").c_str(), 0755);
    write("sub/mat.mtl", "newmtl x\n");
    write("mat.mtl", "newmtl y\n");
    struct row {
        std::string obj_name, mtllib, material;
    } rows[] = {
        {"a.obj", "mtllib " + fixtures + "sub/cube.mtl", "blue"},
        {"a.obj", "mtllib mat.mtl", "y"},
        {"sub/a.obj", "mtllib mat.mtl", "x"},
        {"sub/a.obj", "mtllib sub\\mat.mtl", ""},
        {"a.obj", "mtllib sub/mat.mtl", ""},
        {"a.obj", "mtllib ", ""},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.obj_name + ": " + r.mtllib);
        write(r.obj_name, r.mtllib + "\n");
        ASSERT_EQ(model_load(r.obj_name.c_str(), &m, 1.0f), 0);
        if (r.material.empty()) {
            EXPECT_EQ(m.material_total, 0);
            EXPECT_EQ(m.materials, nullptr);
        } else {
            ASSERT_GE(m.material_total, 1);
            EXPECT_EQ(std::string(m.materials[0].name), r.material);
        }
        model_unload(&m);
    }
    // The same relative name is found from a working folder that holds it.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir(model_test_dir.c_str()), 0);
    write("a.obj", "mtllib sub/mat.mtl\n");
    // The result is kept and the working folder restored before anything is asserted. An ASSERT in
    // between would leave the whole process, and so the later tests, inside a folder that TearDown
    // removes.
    int rc = model_load("a.obj", &m, 1.0f);
    ASSERT_EQ(chdir(cwd), 0);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(m.material_total, 1);
    EXPECT_STREQ(m.materials[0].name, "x");
    model_unload(&m);
}

// ---------------------------------------------------------------------------------------
// Lines as the reader sees them

TEST_F(ModelTest, LongLinesAreReadInPieces)
{
    // A line is read in pieces of at most 998 bytes, each a line of its own.
    struct row {
        size_t pad;         // length of the "v 1 2 3" line before "f 1 1 1"
        int faces;
        int vertices;
    } rows[] = {
        {998, 1, 1},   // the vertex line fills one piece; "f 1 1 1" starts the next
        {997, 0, 1},   // the piece takes the "f"; the rest " 1 1 1" is no face
        {5000, 0, 1},  // pieces of spaces, then a piece that ends with "f 1 1 1"
        {10, 0, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.pad);
        std::string line = "v 1 2 3";
        line.resize(r.pad, ' ');
        model_record m;
        // There is no line feed between the padding and the face, so only the splitting into
        // pieces can make "f 1 1 1" a line. For 5000, five pieces take 4990 bytes; the sixth holds
        // ten spaces and then the face, and since it does not begin with "f " it adds none.
        ASSERT_EQ(load(&m, line + "f 1 1 1\n"), 0);
        EXPECT_EQ(m.face_total, r.faces);
        EXPECT_EQ(m.vertex_total, r.vertices);
        model_unload(&m);
    }
    // The line feed itself counts: 997 characters and a line feed make one piece.
    std::string exact = "v 1 2 3";
    exact.resize(997, ' ');
    model_record m;
    ASSERT_EQ(load(&m, exact + "\nf 1 1 1\n"), 0);
    EXPECT_EQ(m.face_total, 1);
    model_unload(&m);
    ASSERT_EQ(load(&m, exact + " \nf 1 1 1\n"), 0);   // 998 then a lone line feed
    EXPECT_EQ(m.face_total, 1);
    model_unload(&m);
}

TEST_F(ModelTest, NulBytesEndTheVisibleLine)
{
    // A NUL ends a line for the parser, but reading goes on after the next line feed. So "usemtl\0
    // a" lacks its blank and changes nothing, while "usemtl a\0" works. The s suffix is needed for
    // the texts to contain the bytes after the first NUL.
    struct row {
        std::string obj;
        int vertices, normals, faces, count, material;
    } rows[] = {
        {"v 1 2 3\0 junk\nf 1 1 1\n"s, 1, 1, 1, 3, -1},
        {"v 0 0 0\nf 1 1\0 1\n"s, 1, 0, 0, 2, -1},   // two references: not kept
        {"\0v 1 2 3\nvn\0 1 0 0\nvn 0 0 1\n"s, 0, 1, 0, 0, -1},
        {"mtllib t.mtl\nv 0 0 0\nusemtl\0 a\nf 1 1 1\n"s, 1, 1, 1, 3, -1},
        {"mtllib t.mtl\nv 0 0 0\nusemtl a\0\nf 1 1 1\n"s, 1, 1, 1, 3, 0},
        {"mtllib\0 t.mtl\nv 0 0 0\nusemtl a\nf 1 1 1\n"s, 1, 1, 1, 3, -1},
    };
    for (const row &r : rows) {
        model_record m;
        ASSERT_EQ(load(&m, r.obj, "newmtl a\n"), 0);
        EXPECT_EQ(m.vertex_total, r.vertices);
        EXPECT_EQ(m.normal_total, r.normals);   // a drawn face without normals adds one
        EXPECT_EQ(m.face_total, r.faces);
        if (r.faces) {
            EXPECT_EQ(m.faces[0].vertex_count, r.count);
            EXPECT_EQ(m.faces[0].material, r.material);
        }
        expect_faces_inside(&m);
        model_unload(&m);
    }
}

// Broken and strange files load without reading outside anything.
TEST_F(ModelTest, BadInputLoadsSafely)
{
    // Pseudo-random bytes from a fixed formula, the same on every run. The product stays below 33
    // million, so it cannot overflow an int.
    std::string binary;
    for (int i = 0; i < 4096; i++)
        binary += (char)((i * 7919) >> 3);
    std::string huge = "v 1e999 -1e999 1e-999\nvn 1e39 1e39 1e39\nv 3e38 3e38 3e38\nv -3e38 0 0\nv 0 0 1\n"
                       "f 1 2 3\nf 2 3 4\n";
    std::string ends = "v 0 0 0\rv 1 0 0\rf 1 2 3\r";   // lone CR: one line
    struct row {
        const char *label;
        std::string obj;
    } rows[] = {
        {"empty", ""},
        {"binary", binary},
        {"nul bytes", std::string(300, '\0')},
        {"huge numbers", huge},
        {"truncated", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"},
        {"truncated reference", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3/"},
        {"crlf", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvn 0 0 1\r\nf 1//1 2//1 3//1\r\n"},
        {"lone cr", ends},
        {"only keywords", "v\nvn\nf\nv \nvn \nf \nusemtl \nmtllib \n"},
        {"slashes", "v 0 0 0\nf / // ///\nf 1/ 1// 1///\nf 1/1/1/1 1//1//1\n"},
        {"signs", "v 0 0 0\nf +1 -1 --1\nf +1 +1 +1\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.label);
        model_record m;
        ASSERT_EQ(load(&m, r.obj), 0);
        expect_faces_inside(&m);
        model_unload(&m);
    }
    model_record m;
    // The first vertex is (inf, -inf, 0), so edges from it are infinite or NaN and a plain cross
    // product would give no usable direction. The total of 3 is the one "vn" line plus a flat
    // normal for each of the two faces.
    ASSERT_EQ(load(&m, huge), 0);
    EXPECT_TRUE(std::isinf(m.vertices[0]));
    EXPECT_TRUE(std::isinf(m.min_y));
    ASSERT_EQ(m.face_total, 2);
    ASSERT_EQ(m.faces[0].vertex_count, 3);
    EXPECT_EQ(m.normal_total, 3);   // the two flat normals are finite even so
    for (int i = 1; i < 3; i++)
        for (int k = 0; k < 3; k++)
            EXPECT_TRUE(std::isfinite(normal_at(&m, i)[k]));
    model_unload(&m);
    ASSERT_EQ(load(&m, "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvn 0 0 1\r\nf 1//1 2//1 3//1\r\n"), 0);
    EXPECT_EQ(m.face_total, 1);
    // With CRLF line ends the last reference is followed by a carriage return, which must not
    // spoil its normal index.
    EXPECT_EQ(m.faces[0].normal[2], 0);
    model_unload(&m);
}

TEST_F(ModelTest, LoadFailures)
{
    mkdir((model_test_dir + "/folder.obj").c_str(), 0755);
    std::string long_name(300, 'x');
    // Sized so that folder, name and ".obj" come to exactly 259 characters. With a folder of 26
    // characters including its slash, fits is 229 long. One more character gives 260, which must
    // be refused rather than cut short, because a cut path could name another file.
    std::string fits(259 - strlen(object_dir_location) - 4, 'y');
    write(fits + ".obj", "v 1 1 1\n");
    write(fits + "z.obj", "v 1 1 1\n");   // exists, but its path is one too long
    struct row {
        std::string name;
        int result;
    } rows[] = {
        {"missing.obj", 1}, {"folder.obj", 1}, {"", 1}, {long_name, 1},
        {fits + ".obj", 0}, {fits + "z.obj", 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name.size());
        model_record m;
        memset(&m, 0x77, sizeof m);   // the loader must not read what was there
        EXPECT_EQ(model_load(r.name.c_str(), &m, 1.0f), r.result);
        if (r.result) {
            EXPECT_EQ(m.vertices, nullptr);
            EXPECT_EQ(m.faces, nullptr);
            EXPECT_EQ(m.face_total, 0);
        } else {
            EXPECT_EQ(m.vertex_total, 1);
            EXPECT_EQ(strlen(m.file_name), r.name.size());
        }
        // Unloading after a failed load is allowed, since the failure leaves an empty record and
        // not the pattern written above.
        model_unload(&m);
    }
    model_record m;
    EXPECT_EQ(model_load(nullptr, &m, 1.0f), 1);
}

// Memory that runs out at any allocation fails the load cleanly; the sanitizer build
// shows that nothing leaks.
TEST_F(ModelTest, MemoryRunningOutFailsCleanly)
{
    // The first face has normals and the 3000 that follow do not, so each of those needs a flat
    // normal. This makes both the face and the normal arrays grow well past a small first size,
    // giving many allocations to fail.
    std::string obj = "mtllib t.mtl\n" + cube_vertices() + "vn 0 0 1\nusemtl a\nf 1//1 2//1 3//1\nusemtl b\n";
    for (int i = 0; i < 3000; i++)
        obj += "f 1 2 3\n";
    write("t.mtl", "newmtl a\n\nnewmtl b\n");
    write("t.obj", obj);
    int failures = 0;
    // Fails allocation 1 in the first round, 2 in the second, and so on, each time loading the
    // same files afresh. The loop ends when a load finishes with fewer allocations than the number
    // chosen, as then no call was refused.
    for (alloc_fail_at = 1;; alloc_fail_at++) {
        alloc_count = 0;
        model_realloc = failing_realloc;
        model_record m;
        int rc = model_load("t.obj", &m, 1.0f);
        model_realloc = model_realloc_default;
        if (alloc_fail_at > alloc_count) {
            ASSERT_EQ(rc, 0);   // nothing failed this time: all failure points were tried
            EXPECT_EQ(m.face_total, 3001);
            model_unload(&m);
            break;
        }
        if (rc == 0) {
            // Only a failed library or a failed shrink may be survived.
            expect_faces_inside(&m);
            EXPECT_EQ(m.face_total, 3001);
            model_unload(&m);
        } else {
            failures++;
            EXPECT_EQ(m.vertices, nullptr);
            EXPECT_EQ(m.normals, nullptr);
            EXPECT_EQ(m.faces, nullptr);
            EXPECT_EQ(m.materials, nullptr);
        }
    }
    // Keeps the loop from passing for nothing: if the loader stopped using the hook, the first
    // round would succeed and no failure would have been tried.
    EXPECT_GE(failures, 5);
    alloc_fail_at = 0;
}

// ---------------------------------------------------------------------------------------
// The table

TEST_F(ModelTest, TableLoadsEachNameOnce)
{
    // Slot 0 is the default object, so an id of 0 stands for an empty, null, missing or refused
    // name, and loaded models start at 1. Names are compared with regard to case; the two files
    // can only exist side by side on a file system that does the same.
    write("a.obj", "v 1 1 1\n");
    write("A.obj", "v 2 2 2\n");
    EXPECT_EQ(models_total, 1);
    EXPECT_EQ(model_return_model_id(""), 0);
    EXPECT_EQ(model_return_model_id(nullptr), 0);
    int32_t a = model_return_model_id("a.obj");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(model_return_model_id("a.obj"), a);
    EXPECT_EQ(models_total, 2);
    int32_t upper = model_return_model_id("A.obj");
    EXPECT_EQ(upper, 2);
    EXPECT_FLOAT_EQ(models[upper].vertices[0], 2.0f);
    // A name that cannot be loaded takes no slot, as the unchanged total of 3 shows.
    EXPECT_EQ(model_return_model_id("missing.obj"), 0);
    EXPECT_EQ(models_total, 3);
    EXPECT_STREQ(models[a].file_name, "a.obj");

    // The table holds 255 models; every further new name yields the default object.
    for (int i = models_total; i < MAX_MODELS; i++) {
        std::string name = "m" + std::to_string(i) + ".obj";
        write(name, "v 0 0 0\n");
        ASSERT_EQ(model_return_model_id(name.c_str()), i);
    }
    EXPECT_EQ(models_total, MAX_MODELS);
    write("extra.obj", "v 0 0 0\n");
    // A full table refuses new names, but a name already in it is still found, as m200.obj is
    // under the id it got when the table was filled.
    EXPECT_EQ(model_return_model_id("extra.obj"), 0);
    EXPECT_EQ(model_return_model_id("m200.obj"), 200);

    // Rebuilding the table frees the loaded models and starts again from the default.
    model_init();
    // Ids do not outlive model_init: A.obj had id 2 before and gets 1 afterwards. An id kept
    // across the call would mean another model or an empty slot.
    EXPECT_EQ(models_total, 1);
    EXPECT_EQ(models[1].vertices, nullptr);
    EXPECT_EQ(model_return_model_id("A.obj"), 1);
}

// The second unload shows that the first one cleared the pointers; otherwise the same blocks would
// be freed twice.
TEST_F(ModelTest, UnloadLeavesAnEmptyRecord)
{
    model_record m;
    ASSERT_EQ(load(&m, "mtllib t.mtl\nv 0 0 0\nf 1 1 1\n", "newmtl a\n"), 0);
    EXPECT_EQ(m.material_total, 1);
    model_unload(&m);
    EXPECT_EQ(m.vertices, nullptr);
    EXPECT_EQ(m.materials, nullptr);
    EXPECT_EQ(m.face_total, 0);
    model_unload(&m);
}

// ---------------------------------------------------------------------------------------
// The default object

TEST_F(ModelTest, DefaultObjectShape)
{
    // The default object is a cube with bevelled edges and corners. Its extents are the outermost
    // coordinate 1.793363 plus the 0.5 margin, so 2.293363, and the whole box is twice that,
    // 4.586726.
    const model_record *m = &models[0];
    EXPECT_EQ(models_total, 1);
    EXPECT_EQ(m->vertex_total, 25);
    EXPECT_EQ(m->normal_total, 27);
    EXPECT_EQ(m->face_total, 44);
    EXPECT_EQ(m->material_total, 1);
    EXPECT_STREQ(m->file_name, "");
    EXPECT_EQ(m->display_list_built, 0);
    for (float v : {m->min_x, m->min_y, m->min_z})
        EXPECT_NEAR(v, -2.293363f, 1e-6f);
    for (float v : {m->max_x, m->max_y, m->max_z})
        EXPECT_NEAR(v, 2.293363f, 1e-6f);
    EXPECT_NEAR(m->max_x - m->min_x, 4.586726f, 1e-5f);   // the node box
    EXPECT_NEAR(m->max_z - m->min_z, 4.586726f, 1e-5f);

    // Vertex 0 is the origin and unused; the others lie on the cube's sides.
    for (int k = 0; k < 3; k++)
        EXPECT_EQ(vertex_at(m, 0)[k], 0.0f);
    for (int i = 1; i < 25; i++) {
        // A vertex has one coordinate at the outer distance and two at the inner one. Three axes,
        // two signs and four corners to a square make the 24 vertices; vertex 0 is left out, as it
        // lies at the origin.
        int outer = 0, inner = 0;
        for (int k = 0; k < 3; k++) {
            float a = std::fabs(vertex_at(m, i)[k]);
            outer += std::fabs(a - 1.793363f) < 1e-6f;
            inner += std::fabs(a - 1.534466f) < 1e-6f;
        }
        EXPECT_EQ(outer, 1) << i;
        EXPECT_EQ(inner, 2) << i;
    }

    // The number of non-zero components tells what a triangle belongs to: 1 for a square, 2 for a
    // bevel, 3 for a corner. Six squares and twelve bevels of two triangles and eight corners of
    // one give 12 + 24 + 8 = 44.
    int per_kind[4] = {0, 0, 0, 0};   // by the number of non-zero normal components
    std::vector<int> used(25, 0);
    for (int i = 0; i < m->face_total; i++) {
        SCOPED_TRACE(i);
        const face_record &f = m->faces[i];
        ASSERT_EQ(f.vertex_count, 3);
        EXPECT_EQ(f.material, 0);
        EXPECT_EQ(f.normal[0], f.normal[1]);
        EXPECT_EQ(f.normal[0], f.normal[2]);
        for (int c = 0; c < 3; c++) {
            ASSERT_GE(f.vertex[c], 1);
            ASSERT_LT(f.vertex[c], 25);
            used[f.vertex[c]]++;
        }
        const float *a = vertex_at(m, f.vertex[0]), *b = vertex_at(m, f.vertex[1]), *c = vertex_at(m, f.vertex[2]);
        const float *n = normal_at(m, f.normal[0]);
        double u[3], w[3], centre[3];
        for (int k = 0; k < 3; k++) {
            // u and w are the edges from the first corner. Their cross product follows the order
            // of the corners, so it points outward only if the winding is counter-clockwise from
            // outside. It is worked out in double, away from the loader's own normals.
            u[k] = b[k] - a[k];
            w[k] = c[k] - a[k];
            centre[k] = (a[k] + b[k] + c[k]) / 3.0;
        }
        double cross[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
        double len = std::sqrt(cross[0] * cross[0] + cross[1] * cross[1] + cross[2] * cross[2]);
        ASSERT_GT(len, 1e-3);
        double nlen = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        EXPECT_NEAR(nlen, 1.0, 1e-5);
        // Counter-clockwise seen from outside: the winding's normal is the flat normal.
        double agree = (cross[0] * n[0] + cross[1] * n[1] + cross[2] * n[2]) / len / nlen;
        EXPECT_NEAR(agree, 1.0, 1e-5);
        // For a unit normal this is the distance of the triangle's plane from the origin, and
        // positive means facing outward. A square gives 1.793, a bevel (1.793363 + 1.534466) /
        // sqrt(2), about 2.35, and a corner about 2.81, so 1.5 leaves room for each.
        EXPECT_GT(centre[0] * n[0] + centre[1] * n[1] + centre[2] * n[2], 1.5);   // outward
        int nonzero = 0;
        for (int k = 0; k < 3; k++)
            nonzero += std::fabs(n[k]) > 1e-6f;
        per_kind[nonzero]++;
    }
    EXPECT_EQ(per_kind[1], 12);   // six squares
    EXPECT_EQ(per_kind[2], 24);   // twelve bevels
    EXPECT_EQ(per_kind[3], 8);    // eight corners
    EXPECT_EQ(used[0], 0);
    for (int i = 1; i < 25; i++)
        EXPECT_GE(used[i], 4) << i;   // a square, two bevels and a corner meet at each

    // The normal table: 26 distinct directions and one repeat of (1, 0, 0).
    int repeats = 0;
    // Six squares, twelve bevels and eight corners need 26 directions; the table has 27 entries.
    // Comparing each pair once finds the single repeat, and a second one, or a repeat of another
    // direction, would fail.
    for (int i = 0; i < 27; i++)
        for (int j = i + 1; j < 27; j++)
            if (memcmp(normal_at(m, i), normal_at(m, j), 3 * sizeof(float)) == 0) {
                repeats++;
                EXPECT_EQ(normal_at(m, i)[0], 1.0f);
                EXPECT_EQ(normal_at(m, i)[1], 0.0f);
                EXPECT_EQ(normal_at(m, i)[2], 0.0f);
            }
    EXPECT_EQ(repeats, 1);

    const material_record &mat = m->materials[0];
    EXPECT_STREQ(mat.name, "default_mat");
    const float ambient[4] = {0, 0.01f, 0, 1}, diffuse[4] = {0, 0.85f, 0, 1}, specular[4] = {0.89f, 0.89f, 0.89f, 1};
    for (int k = 0; k < 4; k++) {
        EXPECT_FLOAT_EQ(mat.ambient[k], ambient[k]);
        EXPECT_FLOAT_EQ(mat.diffuse[k], diffuse[k]);
        EXPECT_FLOAT_EQ(mat.specular[k], specular[k]);
    }
    EXPECT_FLOAT_EQ(mat.shininess, 96.08f);
    EXPECT_EQ(mat.illum, 2);
}

// The surface is closed: every edge of every triangle is shared with exactly one other
// triangle, running the other way.
TEST_F(ModelTest, DefaultObjectIsClosed)
{
    // Takes each of the 132 directed edges and counts it over all triangles. forward includes the
    // triangle itself, so 1 means that no other runs the same way; backward of 1 means a single
    // neighbour. A hole would give backward 0, and a triangle wound the wrong way would raise
    // forward.
    const model_record *m = &models[0];
    for (int i = 0; i < m->face_total; i++)
        for (int c = 0; c < 3; c++) {
            int a = m->faces[i].vertex[c], b = m->faces[i].vertex[(c + 1) % 3];
            int forward = 0, backward = 0;
            for (int j = 0; j < m->face_total; j++)
                for (int d = 0; d < 3; d++) {
                    int x = m->faces[j].vertex[d], y = m->faces[j].vertex[(d + 1) % 3];
                    forward += x == a && y == b;
                    backward += x == b && y == a;
                }
            EXPECT_EQ(forward, 1) << i;
            EXPECT_EQ(backward, 1) << i;
        }
}

TEST_F(ModelTest, DefaultObjectAllocationFailure)
{
    // Fails each of the first four allocations in turn. The console is cleared first so a message
    // from an earlier round is not counted, and the table is emptied so that a total of 0 and null
    // vertices show what the failed call left behind. The console message is expected for the
    // fourth allocation and not for the first three.
    for (int fail = 1; fail <= 4; fail++) {
        SCOPED_TRACE(fail);
        console_cls();
        model_unload_models();
        alloc_count = 0;
        alloc_fail_at = fail;
        model_realloc = failing_realloc;
        EXPECT_EQ(model_load_default_object(), 0);
        model_realloc = model_realloc_default;
        EXPECT_EQ(models_total, 0);
        EXPECT_EQ(models[0].vertices, nullptr);
        int said = 0;
        for (int i = 0; i < CONSOLE_LINES; i++)
            said += strcmp(console_text[i], "    failed to allocate memory.") == 0;
        EXPECT_EQ(said, fail == 4 ? 1 : 0);
    }
    alloc_fail_at = 0;
    // With the normal hook back, the same call succeeds, so a failed attempt leaves nothing that
    // blocks a later one.
    EXPECT_EQ(model_load_default_object(), 1);
    EXPECT_EQ(models_total, 1);
}

// ---------------------------------------------------------------------------------------
// The report

TEST_F(ModelTest, InfoReportMatchesFixture)
{
    // Points the models folder at the fixtures for this test; TearDown restores it. The expected
    // text must be matched byte for byte, so a change to the report's format needs a new
    // info.expected.
    std::string fixtures = PELMORA_FIXTURES "/models/";
    str_copy(object_dir_location, fixtures.c_str(), sizeof object_dir_location);
    model_record m;
    ASSERT_EQ(model_load("info.obj", &m, 1.0f), 0);
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(model_info_print(&m, out), 0);
    // The buffer and its size are only settled once the stream is flushed or closed, so this must
    // come before text is read. The buffer then belongs to the test, which frees it.
    fclose(out);
    FILE *f = fopen((fixtures + "info.expected").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string expected;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        expected.append(buf, n);
    fclose(f);
    EXPECT_EQ(std::string(text, size), expected);
    free(text);
    model_unload(&m);
}

TEST_F(ModelTest, InfoReportOfTheDefaultObject)
{
    char *text = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&text, &size);
    ASSERT_EQ(model_info_print(&models[0], out), 0);
    fclose(out);
    std::string s(text, size);
    free(text);
    // rfind with position 0 can match only at the start, so this checks that the report begins
    // with the text. The rest of the material line is left unchecked here.
    EXPECT_EQ(s.rfind("vertices 25\nnormals 27\nfaces 44\ntriangles 44\nmaterials 1\n"
                      "extents -2.293363 2.293363 -2.293363 2.293363 -2.293363 2.293363\n"
                      "material 0 default_mat ambient 0.000000 0.010000 0.000000 1.000000 ",
                      0),
              0u)
        << s;
}

TEST_F(ModelTest, InfoReportWriteFailure)
{
    // Writing to /dev/full fails for lack of space, but the stream buffers output, so the error
    // may not show until it is flushed. The result is asked for before fclose, which means
    // model_info_print has to notice the error itself.
    FILE *full = fopen("/dev/full", "w");
    if (!full)
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(model_info_print(&models[0], full), 1);
    fclose(full);
}

// ---------------------------------------------------------------------------------------
// Files that are no model, descriptors and memory

// A model or a material library that names a FIFO, a device, a socket or a folder is
// refused at once: the model fails, a model naming such a library loads without materials.
TEST_F(ModelTest, SpecialFilesAreRefusedWithoutWaiting)
{
    for (const special_file_kind &k : SPECIAL_FILE_KINDS) {
        SCOPED_TRACE(k.label);
        std::string obj = std::string(k.label) + ".obj", mtl = std::string(k.label) + ".mtl";
        std::string user = std::string("uses_") + k.label + ".obj";
        ASSERT_EQ(k.make(model_test_dir + "/" + obj), 0);
        ASSERT_EQ(k.make(model_test_dir + "/" + mtl), 0);
        write(user, "mtllib " + mtl + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl a\nf 1 2 3\n");
        // Opening a FIFO to read normally waits until a writer appears, hence the time limit. The
        // body returns a different number for each step that goes wrong, from 1 to 4, so the value
        // of rc in the failure message tells which one it was.
        int rc = run_within_seconds(5, [&] {
            model_record m;
            if (model_load(obj.c_str(), &m, 1.0f) != 1)
                return 1;
            if (model_load(user.c_str(), &m, 1.0f) != 0)
                return 2;
            // Worked out before the unload, which sets the totals to 0 and would make a good load
            // look wrong.
            int result = m.material_total == 0 && m.face_total == 1 && m.faces[0].material == -1 ? 0 : 3;
            model_unload(&m);
            material_record *mats = nullptr;
            if (material_load((model_test_dir + "/" + mtl).c_str(), &mats) != 0 || mats)
                return 4;
            return result;
        });
        EXPECT_EQ(rc, 0);
    }
}

// Models and libraries larger than their caps are refused without being read.
TEST_F(ModelTest, FilesLargerThanTheCapAreRefusedUnread)
{
    write("big.obj", "v 1 1 1\n");
    // truncate lengthens the file with zero bytes without writing them, so even a file one byte
    // over the cap is quick to make. The vertex line at its start would load if the size were not
    // checked.
    ASSERT_EQ(truncate((model_test_dir + "/big.obj").c_str(), (off_t)READ_FILE_MODEL_CAP + 1), 0);
    model_record m;
    EXPECT_EQ(model_load("big.obj", &m, 1.0f), 1);
    EXPECT_EQ(m.vertices, nullptr);

    // Tests both sides of the limit: a library of exactly the cap is read and gives its one
    // material, one byte more gives none. A refused library does not fail the model. The blank
    // line after the material closes it before the zero bytes begin.
    struct row {
        off_t size;
        int32_t materials;
    } rows[] = {{(off_t)READ_FILE_LIBRARY_CAP + 1, 0}, {(off_t)READ_FILE_LIBRARY_CAP, 1}};
    for (const row &r : rows) {
        SCOPED_TRACE(r.size);
        write("t.mtl", "newmtl a\nKd 1 0 0\n\n");
        ASSERT_EQ(truncate((model_test_dir + "/t.mtl").c_str(), r.size), 0);
        write("t.obj", "mtllib t.mtl\nv 0 0 0\n");
        ASSERT_EQ(model_load("t.obj", &m, 1.0f), 0);
        EXPECT_EQ(m.material_total, r.materials);
        model_unload(&m);
    }
}

// Counts the entries of /proc/self/fd. The descriptor used to list that folder is counted too, but
// it is there in each call, so two counts can be compared while neither is the exact number of
// files open beforehand.
int open_descriptors()
{
    int total = 0;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        total++;
    return total;
}

// Loading leaves no file descriptor open, whether it succeeds, fails or runs out of
// memory halfway.
TEST_F(ModelTest, LoadingLeavesNoDescriptorOpen)
{
    write("t.mtl", "newmtl a\nKd 1 0 0\n\nnewmtl b\n");
    write("t.obj", "mtllib t.mtl\n" + cube_vertices() + "usemtl a\nf 1 2 3\nusemtl b\nf 2 3 4\n");
    write("nolib.obj", "mtllib none.mtl\nv 0 0 0\n");
    mkdir((model_test_dir + "/folder.obj").c_str(), 0755);
    int before = open_descriptors();
    // Each round loads a good model, one without its library, a missing one and a folder, then
    // repeats the good one with allocation i + 1 failing, which covers the first 20. Unloading
    // without looking at the result is allowed, as a failed load leaves an empty record.
    for (int i = 0; i < 20; i++) {
        for (const char *name : {"t.obj", "nolib.obj", "missing.obj", "folder.obj"}) {
            model_record m;
            model_load(name, &m, 1.0f);
            model_unload(&m);
        }
        alloc_count = 0;
        alloc_fail_at = i + 1;   // each allocation in turn fails
        model_realloc = failing_realloc;
        model_record m;
        model_load("t.obj", &m, 1.0f);
        model_realloc = model_realloc_default;
        model_unload(&m);
        material_record *mats = nullptr;
        material_load((model_test_dir + "/t.mtl").c_str(), &mats);
        material_unload(mats);
    }
    EXPECT_EQ(model_return_model_id("t.obj"), 1);
    EXPECT_EQ(open_descriptors(), before);
}

// In a library of 48 materials where each name comes three times, every "usemtl" finds
// the first material of its name, whatever the order of the names.
TEST_F(ModelTest, DuplicateMaterialNamesMapToTheFirst)
{
    std::string mtl, obj = "mtllib t.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
    std::vector<int> first(16, -1);
    for (int i = 0; i < 48; i++) {
        // As 7 and 16 share no factor, any 16 rows in a run use every name once, and copies lie 16
        // rows apart. Name 5 appears at rows 3, 19 and 35, so "usemtl m5" must find 3.
        int name = (i * 7) % 16;   // the three copies of a name lie apart
        if (first[name] < 0)
            first[name] = i;
        mtl += "newmtl m" + std::to_string(name) + "\nKd " + std::to_string(i / 48.0) + " 0 0\n\n";
    }
    // Steps through the names in an order other than the library's, using each twice in 32 faces.
    // Face 1 asks for m5 and must get material 3.
    for (int k = 0; k < 32; k++)
        obj += "usemtl m" + std::to_string((k * 5) % 16) + "\nf 1 2 3\n";
    model_record m;
    ASSERT_EQ(load(&m, obj, mtl), 0);
    ASSERT_EQ(m.material_total, 48);
    ASSERT_EQ(m.face_total, 32);
    for (int k = 0; k < 32; k++) {
        SCOPED_TRACE(k);
        int want = first[(k * 5) % 16];
        EXPECT_EQ(m.faces[k].material, want);
        EXPECT_EQ(material_search(m.materials, m.material_total, m.materials[want].name), want);
    }
    model_unload(&m);
}

// Face lines of fewer than three references are never drawn and not kept, except the
// first one that brings a material while every kept face before it has none: that
// change is what turns later material-less faces the lighter grey.
TEST_F(ModelTest, FacesOfNothingAreNotKeptUnlessTheyChangeTheGrey)
{
    // In the second row the empty face with material a is kept because the face before it has
    // none. In the third, "f 1" is kept as the first to bring a material, and "f 1 2" and the
    // later "f " are dropped, since a kept face already has one. In the last row no material is
    // found, so nothing is kept.
    std::string head = "mtllib t.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\n";
    struct face {
        int count, material;
    };
    struct row {
        const char *obj;
        std::vector<face> faces;
    } rows[] = {
        {"f \nf 1\nf 1 2\nf x\nf 1 2 3\n", {{3, -1}}},
        {"f 1 2 3\nusemtl a\nf \nusemtl none\nf 1 2 3\n", {{3, -1}, {0, 0}, {3, -1}}},
        {"usemtl a\nf 1\nf 1 2\nusemtl b\nf \nf 1 2 3\n", {{1, 0}, {3, 1}}},
        {"usemtl a\nf 1 2 3\nusemtl b\nf 1\nusemtl none\nf 1 2 3\n", {{3, 0}, {3, -1}}},
        {"usemtl none\nf 1\nf 1 2\n", {}},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.obj);
        model_record m;
        ASSERT_EQ(load(&m, head + r.obj, "newmtl a\n\nnewmtl b\n"), 0);
        ASSERT_EQ(m.face_total, (int32_t)r.faces.size());
        for (size_t i = 0; i < r.faces.size(); i++) {
            EXPECT_EQ(m.faces[i].vertex_count, r.faces[i].count) << i;
            EXPECT_EQ(m.faces[i].material, r.faces[i].material) << i;
        }
        model_unload(&m);
    }
}
