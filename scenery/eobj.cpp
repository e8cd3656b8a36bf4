// Entity objects: the ".eobj" reader, the objects made from the knot, the writer, alpha and colour
// changes, reference counting and release, drawing with cached GL state, the obstacle box and the
// lattice rasteriser. The reader never reads past a line and frees a partial object on any error.
#include "scenery/eobj.h"

#include <GL/gl.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "core/hash.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "render/colour/materials.h"
#include "render/lighting/textures.h"
#include "render/scene/three_d_options.h"
#include "scenery/image_readers.h"

// Reads, builds, writes, draws and frees scenery objects, each a vertex array with a linked list
// of primitives that index into it. The file reader copies the current drawing state into each
// entity; the knot builder fills the same structures. Both finish with compute_eobj_geometry,
// whose normals, planes and box serve drawing, the lattice and the obstacle test. Drawing goes
// through the eobj_gl table and a cache of what was last sent. Objects end in release_eobj, which
// frees the chain behind them as well.
double eobj_vertex_scale = 1.0;
int eobj_fancy_normal_order = 0;
int eobj_new_method = 0;
int eobj_material = 3;
int eobj_name_counter = 1;

namespace {

// The last texture made, shared by the next entity that names the same file (the names are
// compared too: equal hashes alone could show another file's image).
struct LastTexture {
    unsigned texture = 0;
    uint32_t hash = 0;
    std::string name;
    // Tells an empty record from a remembered texture number of 0, which is what loading gives
    // while graphics are off.
    bool set = false;
} last_texture;

unsigned screen_make_texture(const unsigned char* rgba, int width, int height) {
    // With graphics off the result is 0, which drawing and release both take as no texture.
    return graphics_enabled ? make_mipmapped_texture(rgba, width, height, GL_RGBA) : 0;
}
void screen_delete_texture(unsigned texture) {
    if (graphics_enabled && texture) glDeleteTextures(1, &texture);
}

void gl_enable(unsigned cap) { glEnable(cap); }
void gl_disable(unsigned cap) { glDisable(cap); }
void gl_colour4(double r, double g, double b, double a) { glColor4d(r, g, b, a); }
void gl_point_size(float s) { glPointSize(s); }
void gl_line_width(float w) { glLineWidth(w); }
void gl_normal(double x, double y, double z) { glNormal3d(x, y, z); }
void gl_begin(unsigned mode) { glBegin(mode); }
void gl_end() { glEnd(); }
void gl_vertex(double x, double y, double z) { glVertex3d(x, y, z); }
void gl_tex_coord(double s, double t) { glTexCoord2d(s, t); }
void gl_bind_texture(unsigned target, unsigned texture) { glBindTexture(target, texture); }
void gl_push_attributes(unsigned mask) { glPushAttrib(mask); }
void gl_pop_attributes() { glPopAttrib(); }
void gl_colour_material(unsigned face, unsigned mode) { glColorMaterial(face, mode); }

}  // namespace

// The entries are matched to the fields of EobjGl by position, so a new field needs its function
// at the same place here. Entity drawing calls GL through this table, which lets another set of
// functions be put in its place.
EobjGl eobj_gl = {gl_enable,    gl_disable,  gl_colour4,        gl_point_size,   gl_line_width,
                  gl_normal,    gl_begin,    gl_end,            gl_vertex,       gl_tex_coord,
                  gl_bind_texture, gl_push_attributes, gl_pop_attributes, gl_colour_material, use_material,
                  screen_make_texture, screen_delete_texture};

// ---- reading ----

namespace {

const char* const kSpaces = " \n\r\t\f\v";

// Returns an empty string for a line of blanks, which the reader then skips as a blank line. It
// also removes the carriage return of DOS line ends.
std::string trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(kSpaces);
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(kSpaces);
    return s.substr(a, b - a + 1);
}

void report_at_line(const char* message, int line) { report_format("%s (line #%d)", message, line); }

// A vertex or a colour that is not a finite number would reach the drawing and the obstacle tests.
constexpr const char kOutOfRange[] = "!file holds numbers out of range (nan, inf or beyond the largest double)";

// The drawing state the entity lines set for the entities after them.
struct ReadState {
    double colour[3] = {1, 1, 1};
    double alpha = 1.0;
    // Entities are blended from the start, until a b line sets 0.
    int blending = 1;
    double point_size = 1.0, line_width = 1.0;
    // Stays true from the first a line to the end of the file, so it marks the entities after that
    // line.
    bool alpha_read = false;
    // Unlike the colour or the line width, the scale, origin and rotation are applied once to the
    // whole vertex array after the last line. An S, o or r line therefore also moves entities that
    // come before it.
    double scale = 1.0;
    Vec3 origin = {0, 0, 0};
    double rotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};  // by rows
    bool transformed = false;
};

// Replaces r with r × m. The product is built in a separate array because each row of r is still
// being read while its new values are made.
void multiply_rotation(double r[9], const double m[9]) {
    double out[9];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) out[3 * i + j] = r[3 * i] * m[j] + r[3 * i + 1] * m[3 + j] + r[3 * i + 2] * m[6 + j];
    std::memcpy(r, out, sizeof out);
}

// Rx(ax) × Ry(ay) × Rz(az), the angles in degrees.
void rotation_xyz(double m[9], double ax, double ay, double az) {
    const double k = M_PI / 180.0;
    const double cx = std::cos(ax * k), sx = std::sin(ax * k), cy = std::cos(ay * k), sy = std::sin(ay * k),
                 cz = std::cos(az * k), sz = std::sin(az * k);
    const double rx[9] = {1, 0, 0, 0, cx, -sx, 0, sx, cx};
    const double ry[9] = {cy, 0, sy, 0, 1, 0, -sy, 0, cy};
    const double rz[9] = {cz, -sz, 0, sz, cz, 0, 0, 0, 1};
    // Multiplying on the right makes the z rotation act on a vector first and the x rotation last:
    // with angles (90, 0, 90) the vector (1,0,0) goes to (0,1,0) and then to (0,0,1).
    std::memcpy(m, rx, sizeof rx);
    multiply_rotation(m, ry);
    multiply_rotation(m, rz);
}

// Keeps the entities in the order they were read, which is also the order of drawing. The record's
// next pointer must already be null, as it becomes the end of the list.
void append_entity(eOBJ* o, EntityRecord* e) {
    if (o->last_entity) o->last_entity->next = e;
    else o->first_entity = e;
    o->last_entity = e;
}

// The index arrays come from malloc and the record from new, so each is freed in its own way. The
// texture is not touched; a caller that owns one deletes it first.
void free_entity(EntityRecord* e) {
    std::free(e->indices);
    std::free(e->normal_indices);
    delete e;
}

// The texture of an i or I line: the last one again when the same file is named, else a new one
// from the PAM image (mode 0 for i, 1 for I). 0 texture and false when the image fails.
bool entity_texture(const std::string& file, int mode, EntityRecord* e) {
    const uint32_t hash = jenkins_hash_string(file.c_str());
    // One texture is remembered, so sharing works for runs of the same name: the files a, a, b, a
    // load three times, the second a being the shared one.
    if (last_texture.set && last_texture.hash == hash && last_texture.name == file) {
        e->texture = last_texture.texture;
        // The flag leaves ownership with the entity that made the texture, so that free_entities
        // does not delete the same one twice.
        e->flags |= ENTITY_SHARED_TEXTURE;
        if (params.Debug) std::fputs("reusing texture... ", stderr);
        return true;
    }
    int w = 0, h = 0;
    // Emptied first, so that a message left from earlier is not mistaken below for this image's
    // failure.
    text_buffer[0] = 0;
    unsigned char* rgba = load_pam(file.c_str(), &w, &h, mode, 1.0);
    if (!rgba) {
        // The PAM reader leaves its open failure in text_buffer unreported.
        if (std::strncmp(text_buffer, "!can't open image file", 22) == 0) report_message(text_buffer);
        return false;
    }
    e->texture = eobj_gl.make_texture(rgba, w, h);
    std::free(rgba);
    last_texture.texture = e->texture;
    last_texture.hash = hash;
    last_texture.name = file;
    last_texture.set = true;
    return true;
}

// Digits and blanks only; every number in range. The count is of the numbers read.
bool read_indices(const char* text, int vertex_count, std::vector<int>* out) {
    // A minus sign is refused here along with letters, so no negative index gets as far as the
    // range test below.
    for (const char* p = text; *p; p++)
        if (!std::isdigit(static_cast<unsigned char>(*p)) && *p != ' ' && *p != '\t' && *p != '\n') {
            report_format("!bad character `%c' found", *p);
            return false;
        }
    const char* p = text;
    for (;;) {
        while (*p == ' ' || *p == '\t' || *p == '\n') p++;
        if (!*p) break;
        char* end;
        long v = std::strtol(p, &end, 10);
        // Indices count from 0, so with 4 vertices the highest is 3. A run of digits too long for
        // a long makes strtol return the largest long, which this test refuses too.
        if (v >= vertex_count) {
            report_format("!alarming value of %ld found for vertex index", v);
            return false;
        }
        out->push_back(static_cast<int>(v));
        p = end;
    }
    if (out->empty()) {
        report_message("!entity line without vertex indices");
        return false;
    }
    return true;
}

// The caller owns the malloc copy and must check it for null.
int* copy_ints(const std::vector<int>& v) {
    int* a = static_cast<int*>(std::malloc(v.size() * sizeof(int)));
    if (a) std::memcpy(a, v.data(), v.size() * sizeof(int));
    return a;
}

// One entity from its letter and the text after the letter; 1, or 0 after its own message.
int parse_entity_line(eOBJ* o, char letter, const std::string& line, const ReadState& st, double alpha_factor) {
    // Changing the letter before the switch makes the rest of the function treat these polygons as
    // line loops: they are not filled, and the minimum of three vertices no longer applies.
    // Textured entities keep their letter.
    if ((o->flags & EOBJ_OUTLINES) && (letter == 'f' || letter == 'F' || letter == 'g')) letter = 'l';
    int primitive;
    uint32_t flags = 0;
    switch (letter) {
    case 'p': primitive = GL_POINTS; break;
    case 'l': primitive = GL_LINE_LOOP; break;
    case 's': primitive = GL_LINE_STRIP; break;
    case 'f': primitive = GL_POLYGON; flags = ENTITY_FILLED; break;
    case 'g': primitive = GL_POLYGON; break;
    case 'F': primitive = GL_POLYGON; flags = ENTITY_FILLED | ENTITY_FANCY; break;
    case 'i':
    case 'I': primitive = GL_POLYGON; flags = ENTITY_FILLED; break;
    default: report_format("!unknown entity `%c' found!", letter); return 0;
    }
    // The letter and one separator; the rest is the index text.
    if (line.size() < 3) {
        report_message("!entity line without vertex indices");
        return 0;
    }
    // The character after the letter is dropped without a look at it: "f 0 1 2" leaves "0 1 2".
    // The length test above keeps substr from being asked for a position beyond the end.
    std::string text = line.substr(2);
    std::string texture_file;
    if (letter == 'i' || letter == 'I') {
        // The file name ends at the first space: "i pic.pam 0 1 2 3" gives "pic.pam" and the
        // indices "0 1 2 3". Without a space the whole text is the name and read_indices reports
        // that the indices are missing.
        size_t end = text.find(' ');
        texture_file = text.substr(0, end);
        if (texture_file.size() > static_cast<size_t>(kMaxTextureName)) {
            report_format("!texture file name longer than %d characters", kMaxTextureName);
            return 0;
        }
        text = end == std::string::npos ? "" : text.substr(end + 1);
    }
    std::vector<int> numbers;
    if (!read_indices(text.c_str(), o->vertex_count, &numbers)) return 0;
    const int count = static_cast<int>(numbers.size());
    if (primitive == GL_POLYGON && count < 3) {
        report_format("!bad polygon found with too few (%d) vertices!", count);
        return 0;
    }
    std::vector<int> vertex_indices, normal_indices;
    if (letter == 'F') {
        // Each corner takes two numbers, so a triangle needs six.
        if (count < 6 || count % 2) {
            report_format("!bad fancy polygon found with too few or odd number (%d) vertices!", count);
            return 0;
        }
        // With the order setting at 0, "F 0 4 1 5 2 6" gives the vertices 0, 1, 2 and the normals
        // 4, 5, 6; otherwise the two lists change places. Normals are entries of the same vertex
        // array, which is why one range test served for both.
        for (int k = 0; k < count; k += 2) {
            const int first = numbers[k], second = numbers[k + 1];
            vertex_indices.push_back(eobj_fancy_normal_order ? second : first);
            normal_indices.push_back(eobj_fancy_normal_order ? first : second);
        }
    } else {
        vertex_indices = numbers;
    }
    // The record is made after the text has passed its checks, so the returns above have nothing
    // to free.
    EntityRecord* e = new (std::nothrow) EntityRecord;
    if (!e) return 0;
    e->primitive = primitive;
    e->flags = flags;
    for (int k = 0; k < 3; k++) e->colour[k] = st.colour[k];
    e->alpha = st.alpha;
    e->point_size = st.point_size;
    e->line_width = st.line_width;
    if (st.blending) e->flags |= ENTITY_BLENDED;
    // An entity with this flag is passed over by set_eobj_alpha. An alpha factor of 0 withholds
    // it, so that a later call can replace the alpha from the file.
    if (st.alpha_read && alpha_factor != 0.0) e->flags |= ENTITY_OWN_ALPHA;
    e->index_count = static_cast<int>(vertex_indices.size());
    e->indices = copy_ints(vertex_indices);
    if (!normal_indices.empty()) e->normal_indices = copy_ints(normal_indices);
    if (!e->indices || (!normal_indices.empty() && !e->normal_indices)) {
        report_message("!can't get memory for an entity");
        free_entity(e);
        return 0;
    }
    // The image is loaded last, as nothing after it can fail; a texture just made thus ends up in
    // an entity that is on the list and will be released with it.
    if ((letter == 'i' || letter == 'I') && !entity_texture(texture_file, letter == 'I' ? 1 : 0, e)) {
        free_entity(e);
        return 0;
    }
    append_entity(o, e);
    return 1;
}

// A state line: its values must be exactly those its form asks for.
bool state_values(const char* line, const char* form, int expected, int line_number, double* a, double* b = nullptr,
                  double* c = nullptr) {
    // The values go straight into the caller's variables, even when the line then proves too
    // short, which is acceptable because the callers give up the file on false. Pointers beyond
    // those the form uses are ignored.
    int found = std::sscanf(line, form, a, b, c);
    // A line that ends before its first number, such as a lone "a", makes sscanf return EOF, which
    // is reported as 0 found.
    if (found < 0) found = 0;
    if (found != expected) {
        char message[120];
        std::snprintf(message, sizeof message, "!distressing number of data elements (expected %d, found %d)",
                      expected, found);
        report_at_line(message, line_number);
        return false;
    }
    double* values[3] = {a, b, c};
    // The loop stops at the number found, which equals the number expected here, so the null
    // defaults of b and c are not followed.
    for (int i = 0; i < found; i++)
        if (!std::isfinite(*values[i])) {
            report_at_line(kOutOfRange, line_number);
            return false;
        }
    return true;
}

// Gives up a partly built object. The count of 1 makes release_eobj free it at once, with whatever
// name, vertices and entities it already has, and the null result lets a caller return this call
// directly.
eOBJptr fail(eOBJptr o) {
    o->reference_count = 1;
    release_eobj(o);
    return nullptr;
}

}  // namespace

// Normal = unit((C − B) × (A − B)) and the plane through A, B, C of every polygon; the box over
// all vertices.
static void compute_eobj_geometry(eOBJptr o) {
    for (EntityRecord* e = o->first_entity; e; e = e->next) {
        if (e->primitive != GL_POLYGON || e->index_count < 3) continue;
        // The first three vertices decide the normal and the plane; further ones have no
        // influence, so a polygon is taken to be flat.
        const Vec3 &A = o->vertices[e->indices[0]], &B = o->vertices[e->indices[1]], &C = o->vertices[e->indices[2]];
        Vec3 cb, ab, n;
        subtract_vectors(&cb, &C, &B);
        subtract_vectors(&ab, &A, &B);
        // The normal points to the side from which the vertices run counter-clockwise: A (0,0,0),
        // B (1,0,0), C (0,1,0) gives (0,0,1).
        cross_product(&n, &cb, &ab);
        const double len = vector_length(&n);
        // Three points on one line give a cross product of zero length, and the zero normal avoids
        // dividing by it.
        if (len > 0) mult_vector(&e->face_normal, &n, 1.0 / len);
        else zero_vector(&e->face_normal);
        // a x + b y + c z + d = 0 through A, B, C: d = −det[A; B; C], and a, b, c the same
        // determinant with its x, y or z column replaced by ones.
        auto det = [](double a1, double a2, double a3, double b1, double b2, double b3, double c1, double c2,
                      double c3) { return a1 * (b2 * c3 - b3 * c2) - a2 * (b1 * c3 - b3 * c1) + a3 * (b1 * c2 - b2 * c1); };
        // The plane is not scaled to unit length, but its positive side is the one the normal
        // points to. For A (0,0,2), B (1,0,2), C (0,1,2) it comes out as (0, 0, 1, −2), which is z
        // − 2.
        e->plane[0] = det(1, A.y, A.z, 1, B.y, B.z, 1, C.y, C.z);
        e->plane[1] = det(A.x, 1, A.z, B.x, 1, B.z, C.x, 1, C.z);
        e->plane[2] = det(A.x, A.y, 1, B.x, B.y, 1, C.x, C.y, 1);
        e->plane[3] = -det(A.x, A.y, A.z, B.x, B.y, B.z, C.x, C.y, C.z);
    }
    if (o->vertex_count > 0) {
        // Starting from a real vertex and not from zero keeps the origin out of the box unless the
        // vertices surround it.
        o->box_min = o->box_max = o->vertices[0];
        for (int i = 1; i < o->vertex_count; i++) {
            const Vec3& v = o->vertices[i];
            o->box_min.x = std::fmin(o->box_min.x, v.x);
            o->box_min.y = std::fmin(o->box_min.y, v.y);
            o->box_min.z = std::fmin(o->box_min.z, v.z);
            o->box_max.x = std::fmax(o->box_max.x, v.x);
            o->box_max.y = std::fmax(o->box_max.y, v.y);
            o->box_max.z = std::fmax(o->box_max.z, v.z);
        }
    }
}

// Works through the text in a fixed order: name, count, vertices, entities with state lines,
// transform, geometry. The result is null or a complete object that the caller has to release.
eOBJptr read_entity_file(std::istream& in, uint32_t flags, double alpha_factor) {
    eOBJ* o = new (std::nothrow) eOBJ;
    if (!o) return nullptr;
    o->flags = flags;
    std::string raw;
    // 1. The name, from the first line.
    bool have_line = static_cast<bool>(std::getline(in, raw));
    std::string line = trimmed(raw);
    // The counter moves on for each object read, even when the file's own name replaces this one.
    std::string name = "thing " + std::to_string(eobj_name_counter++);
    if (line.size() >= 4) {
        std::istringstream words(line);
        std::string w, rest;
        // The first word is dropped and the others are joined by single spaces, so "# red cube"
        // gives "red cube".
        words >> w;
        while (words >> w) rest += (rest.empty() ? "" : " ") + w;
        if (!rest.empty()) name = rest;
    }
    o->name = strdup(name.c_str());
    // 2. The vertex count: the first line that is neither a comment nor empty.
    while (have_line && (line.empty() || line[0] == '#')) {
        have_line = static_cast<bool>(std::getline(in, raw));
        line = trimmed(raw);
    }
    long count = 0;
    // A first line that does not begin with # serves for both name and count: "8 cube corners"
    // gives 8 vertices and the name "cube corners". A line without a leading number, or the end of
    // the input, gives 0 and is refused below.
    if (have_line) count = std::strtol(line.c_str(), nullptr, 10);
    if (count < 1 || count > kMaxEobjVertices) {
        char message[80];
        std::snprintf(message, sizeof message, "!Absurd value of %ld for number of vertices!", count);
        report_at_line(message, 0);
        return fail(o);
    }
    if (params.verbose >= 2) print_format("%ld vertices\n", count);
    // 3. The vertices: the array grows with the lines that arrive, so the count alone reserves
    // nothing.
    int line_number = 0;
    std::vector<Vec3> vertices;
    // Growing the vector can throw; the catch turns that into the same kind of failure as a bad
    // line, so the object is still freed.
    try {
        for (long k = 0; k < count; k++) {
            line_number++;
            Vec3 v;
            // The vertices must follow one another on exactly as many lines as were announced. A
            // comment or a blank line among them counts as an error.
            if (!std::getline(in, raw) || std::sscanf(raw.c_str(), "%lf %lf %lf", &v.x, &v.y, &v.z) != 3) {
                report_at_line("!error on input line, expecting three numbers", line_number);
                return fail(o);
            }
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
                report_at_line(kOutOfRange, line_number);
                return fail(o);
            }
            vertices.push_back(v);
        }
    } catch (const std::bad_alloc&) {
        report_format("!can't get memory for %ld vertices", count);
        return fail(o);
    }
    // The final array comes from malloc because release_eobj gives it back with free.
    o->vertices = static_cast<Vec3*>(std::malloc(vertices.size() * sizeof(Vec3)));
    if (!o->vertices) {
        report_format("!can't get memory for %ld vertices", count);
        return fail(o);
    }
    std::memcpy(o->vertices, vertices.data(), vertices.size() * sizeof(Vec3));
    o->vertex_count = static_cast<int>(count);
    // Swapping with an empty vector gives the memory back before the entities are read, which
    // clear would not do.
    std::vector<Vec3>().swap(vertices);

    // 4. to 7. Entity and state lines; comments and blank lines are passed over.
    ReadState st;
    while (std::getline(in, raw)) {
        line = trimmed(raw);
        if (line.empty() || line[0] == '#') continue;
        line_number++;
        const char letter = line[0];
        if (!std::isalpha(static_cast<unsigned char>(letter))) {
            char message[80];
            std::snprintf(message, sizeof message, "!inappropriate character `%d' seen",
                          static_cast<unsigned char>(letter));
            report_at_line(message, line_number);
            return fail(o);
        }
        const char* s = line.c_str();
        double x = 0, y = 0, z = 0;
        switch (letter) {
        case 'c':
            if (!state_values(s, "c %lf %lf %lf", 3, line_number, &st.colour[0], &st.colour[1], &st.colour[2]))
                return fail(o);
            continue;
        case 'a':
            if (!state_values(s, "a %lf", 1, line_number, &st.alpha)) return fail(o);
            // An alpha line switches blending back on, even after "b 0".
            st.blending = 1;
            st.alpha_read = true;
            o->flags |= EOBJ_TRANSPARENT;
            continue;
        case 'b': {
            double value = 0;
            if (!state_values(s, "b %lf", 1, line_number, &value)) return fail(o);
            // An integer's line: a value no int holds is refused, not converted.
            if (!(value > -2147483649.0 && value < 2147483648.0)) {
                report_at_line("!blending value out of range", line_number);
                return fail(o);
            }
            st.blending = static_cast<int>(value);
            continue;
        }
        case 'P':
            if (!state_values(s, "P %lf", 1, line_number, &st.point_size)) return fail(o);
            continue;
        case 'L':
            if (!state_values(s, "L %lf", 1, line_number, &st.line_width)) return fail(o);
            continue;
        case 'S':
            // A second S line replaces the first, whereas r lines accumulate.
            if (!state_values(s, "S %lf", 1, line_number, &st.scale)) return fail(o);
            st.transformed = true;
            continue;
        case 'o':
            if (!state_values(s, "o %lf %lf %lf", 3, line_number, &st.origin.x, &st.origin.y, &st.origin.z))
                return fail(o);
            st.transformed = true;
            continue;
        case 'r': {
            if (!state_values(s, "r %lf %lf %lf", 3, line_number, &x, &y, &z)) return fail(o);
            double m[9];
            rotation_xyz(m, x, y, z);
            // The new rotation is multiplied on the right, so of several r lines the last one acts
            // on the vertices first.
            multiply_rotation(st.rotation, m);
            st.transformed = true;
            continue;
        }
        // The state letters all continue with the next line, so just entity letters and unknown
        // ones get past the switch; parse_entity_line refuses the unknown.
        default: break;
        }
        if (!parse_entity_line(o, letter, line, st, alpha_factor)) {
            report_at_line("!bad entity found", line_number);
            return fail(o);
        }
    }
    // 8. The load-time transform v' = R ((v − o) × vertex scale × S), then normals, planes, box.
    if (st.transformed || eobj_vertex_scale != 1.0) {
        // With origin (1,0,0), S 2 and a vertex scale of 1, the vertex (3,0,0) becomes (4,0,0)
        // before the rotation. The point named as origin itself lands on zero.
        const double f = eobj_vertex_scale * st.scale;
        const double* R = st.rotation;
        for (int i = 0; i < o->vertex_count; i++) {
            Vec3& v = o->vertices[i];
            const double px = (v.x - st.origin.x) * f, py = (v.y - st.origin.y) * f, pz = (v.z - st.origin.z) * f;
            v.x = R[0] * px + R[1] * py + R[2] * pz;
            v.y = R[3] * px + R[4] * py + R[5] * pz;
            v.z = R[6] * px + R[7] * py + R[8] * pz;
            // A scale or origin can carry a vertex beyond the largest double.
            if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
                report_message(kOutOfRange);
                return fail(o);
            }
        }
    }
    // Has to come after the transform, since the normals, planes and box are taken from the final
    // positions.
    compute_eobj_geometry(o);
    if (params.verbose >= 3)
        print_format("EOBJ bounding box: (%f, %f, %f) to (%f, %f, %f)\n", o->box_min.x, o->box_min.y, o->box_min.z,
                     o->box_max.x, o->box_max.y, o->box_max.z);
    // The object's flag follows the state left by the last b or a line. It sets the blending that
    // prepare starts with, while each entity keeps its own flag.
    if (st.blending) o->flags |= EOBJ_BLENDED;
    return o;
}

// Gathers the rest of the stream in memory and hands it to the reader above. The stream stays open
// for the caller to close, and a read error looks the same as the end of the file.
eOBJptr read_entity_file(FILE* stream, uint32_t flags, double alpha_factor) {
    std::string text;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) text.append(chunk, got);
    std::istringstream in(text);
    return read_entity_file(in, flags, alpha_factor);
}

// ---- objects from the knot ----

eOBJptr eobj_from_knot(int mode, uint32_t flags) {
    if (knot.bead_count <= 2) {
        report_message("!can't work with that");
        return nullptr;
    }
    eOBJ* o = new (std::nothrow) eOBJ;
    if (!o) return nullptr;
    o->flags = flags;
    o->name = strdup(("thing " + std::to_string(eobj_name_counter++)).c_str());
    o->vertices = static_cast<Vec3*>(std::malloc(sizeof(Vec3) * knot.bead_count));
    if (!o->vertices) {
        report_message("!can't get memory for the knot's vertices");
        return fail(o);
    }
    // The beads are copied in order, so a bead number is also its vertex index, and the entities
    // below can use bead numbers directly.
    std::memcpy(o->vertices, knot.bead_positions, sizeof(Vec3) * knot.bead_count);
    o->vertex_count = knot.bead_count;
    // Builds one entity in the colour of its component; alpha, point size and line width keep the
    // defaults of the record.
    auto entity = [&](int primitive, uint32_t eflags, const ComponentRecord& c, const std::vector<int>& idx) {
        EntityRecord* e = new EntityRecord;
        e->primitive = primitive;
        e->flags = eflags;
        e->colour[0] = c.red;
        e->colour[1] = c.green;
        e->colour[2] = c.blue;
        e->index_count = static_cast<int>(idx.size());
        e->indices = copy_ints(idx);
        append_entity(o, e);
    };
    // Mode 1 makes one filled polygon of each component, mode 4 an outline that closes just when
    // the component does.
    if (mode == 1 || mode == 4) {
        for (int k = 0; k < knot.component_count; k++) {
            const ComponentRecord& c = knot.component_table[k];
            std::vector<int> idx;
            for (int b = c.first_bead; b <= c.last_bead; b++) idx.push_back(b);
            if (idx.empty()) continue;
            if (mode == 1) entity(GL_POLYGON, ENTITY_FILLED, c, idx);
            else entity(c.closed ? GL_LINE_LOOP : GL_LINE_STRIP, 0, c, idx);
        }
    } else if (mode == 2) {
        int made = 0;
        // Components are taken in pairs, 0 with 1 and 2 with 3; an odd one at the end is left out.
        for (int k = 0; k + 1 < knot.component_count; k += 2) {
            const ComponentRecord &c0 = knot.component_table[k], &c1 = knot.component_table[k + 1];
            const int n0 = c0.last_bead - c0.first_bead + 1, n1 = c1.last_bead - c1.first_bead + 1;
            if (n0 != n1) {
                report_format("!skipping components %d and %d because they differ in number of beads", k, k + 1);
                continue;
            }
            print_format("eobj_flags are %u\n", flags);
            // The ribbon (a, next(a), next(b), b), stepping a and b together along their components.
            int a = c0.first_bead, b = c1.first_bead;
            for (int i = 0; i < n0; i++) {
                const int na = knot.next_bead[a], nb = knot.next_bead[b];
                // A link that leads outside the beads ends this ribbon. Where the links lead round
                // in a ring, n beads on each side give n quadrilaterals, the last one joining up
                // with the first.
                if (na < 0 || nb < 0 || na >= knot.bead_count || nb >= knot.bead_count) break;
                // The order a, na, nb, b goes round the edge of the quadrilateral; exchanging the
                // last two would make it cross itself.
                entity(GL_POLYGON, flags + 1, c0, std::vector<int>{a, na, nb, b});
                made++;
                a = na;
                b = nb;
            }
        }
        // A single component forms no pair, so mode 2 then fails here and the object is freed.
        if (made == 0) {
            report_message("!no entities created!");
            return fail(o);
        }
    }
    compute_eobj_geometry(o);
    return o;
}

// ---- writing ----

void write_eobj(std::ostream& out, const eOBJ* o, int mode, int offset) {
    char buf[128];
    // Vertices and faces are written by separate calls, so that several objects can first put all
    // their vertices into one file and then their faces.
    if (mode == 0) {
        for (int i = 0; i < o->vertex_count; i++) {
            std::snprintf(buf, sizeof buf, "%f %f %f\n", o->vertices[i].x, o->vertices[i].y, o->vertices[i].z);
            out << buf;
        }
        return;
    }
    if (mode != 1) return;
    print_format("saving faces with offset %d\n", offset);
    out << ((o->flags & EOBJ_BLENDED) ? "b 1\n" : "b 0\n");
    // A blue of −1 lies outside the usual range of 0 to 1, so the first polygon writes its colour;
    // after that a c line appears just where the colour changes.
    double last[3] = {0, 0, -1};
    for (const EntityRecord* e = o->first_entity; e; e = e->next) {
        if (e->primitive != GL_POLYGON) continue;
        if (e->colour[0] != last[0] || e->colour[1] != last[1] || e->colour[2] != last[2]) {
            std::snprintf(buf, sizeof buf, "c %f %f %f\n", e->colour[0], e->colour[1], e->colour[2]);
            out << buf;
            for (int k = 0; k < 3; k++) last[k] = e->colour[k];
        }
        out << "f";
        // The offset is the number of vertices written before this object's own: after an object
        // with 8 vertices, index 0 is written as 8.
        for (int k = 0; k < e->index_count; k++) out << ' ' << (e->indices[k] + offset);
        out << '\n';
    }
}

// ---- changes and release ----

void set_eobj_alpha(eOBJptr o, double alpha) {
    // Works on this one object, not on the chain behind it. Entities with an alpha of their own
    // keep it.
    if (!o) return;
    for (EntityRecord* e = o->first_entity; e; e = e->next)
        if (!(e->flags & ENTITY_OWN_ALPHA)) {
            e->alpha = alpha;
            e->flags |= ENTITY_BLENDED;
        }
    o->flags |= EOBJ_TRANSPARENT;
}

// The limits select entities by their number of vertices and are both included: lo and hi of 3
// recolour triangles and leave quadrilaterals as they are.
void set_eobj_colour(eOBJptr o, const double colour[3], int lo, int hi) {
    if (!o) return;
    for (EntityRecord* e = o->first_entity; e; e = e->next)
        if (e->index_count >= lo && e->index_count <= hi)
            for (int k = 0; k < 3; k++) e->colour[k] = colour[k];
    o->flags |= EOBJ_TRANSPARENT;
}

int point_inside_eobj_box(const eOBJ* o, const Vec3& p) {
    // Tests the box and not the shape, so a point in an empty corner of the box counts as inside.
    // Points on the border count as well; a null object or one without the obstacle flag gives 0.
    return o && (o->flags & EOBJ_OBSTACLE) && p.x >= o->box_min.x && p.x <= o->box_max.x && p.y >= o->box_min.y &&
                   p.y <= o->box_max.y && p.z >= o->box_min.z && p.z <= o->box_max.z
               ? 1
               : 0;
}

static void free_entities(eOBJptr o) {
    // Forgotten before the deletions below, so that a later entity cannot pick up the number of a
    // deleted texture. At worst the next use of that file loads it again.
    last_texture = LastTexture();
    for (EntityRecord* e = o->first_entity; e;) {
        // The link is saved first because free_entity destroys the record that holds it.
        EntityRecord* next = e->next;
        if (e->texture && !(e->flags & ENTITY_SHARED_TEXTURE)) eobj_gl.delete_texture(e->texture);
        else if (e->texture && params.Debug) std::fputs("not deleting texture instance... ", stderr);
        free_entity(e);
        e = next;
    }
    o->first_entity = o->last_entity = nullptr;
}

// An object never taken by a holder (count 0) is freed too: its releaser is its only owner.
void release_eobj(eOBJptr o) {
    if (!o) return;
    // With a count of 2 the object loses one holder and stays; with 1 or 0 it goes on to be freed.
    if (o->reference_count-- > 1) return;
    if (params.Debug) std::printf("del: %s ", o->name ? o->name : "");
    // The objects chained behind go with the first one, whatever their own counts say.
    while (o) {
        eOBJ* next = o->next;
        free_entities(o);
        std::free(o->vertices);
        std::free(o->name);
        delete o;
        o = next;
    }
}

// ---- drawing ----

namespace {

// What was last sent to GL, so equal consecutive entities send nothing.
struct DrawCache {
    double colour[4];
    double point_size, line_width;
    // Held as int and not bool so that −1 can mean that the state in GL is unknown.
    int lighting, blending, texturing;
    unsigned texture;
} cache;

void set_lighting(bool on) {
    if (cache.lighting == static_cast<int>(on)) return;
    cache.lighting = on;
    on ? eobj_gl.enable(GL_LIGHTING) : eobj_gl.disable(GL_LIGHTING);
}

void set_blending(bool on) {
    if (cache.blending == static_cast<int>(on)) return;
    cache.blending = on;
    on ? eobj_gl.enable(GL_BLEND) : eobj_gl.disable(GL_BLEND);
}

void prepare(const eOBJ* o, int material) {
    // These values must agree with what is sent to GL just below; otherwise the first entity with
    // matching values would skip a call it needs.
    cache.colour[0] = cache.colour[1] = cache.colour[2] = cache.colour[3] = 1.0;
    cache.point_size = cache.line_width = 1.0;
    cache.texturing = 0;
    cache.texture = 0;
    eobj_gl.colour4(1, 1, 1, 1);
    // Saves the enable flags and the line and point sizes. Each prepare must be followed by one
    // pop_attributes, which draw_eobj does after its entities.
    eobj_gl.push_attributes(GL_ENABLE_BIT | GL_LINE_BIT | GL_POINT_BIT);
    const float size = static_cast<float>(line_width * params.vscale);
    // A cached size of 1 stands for this scaled size, so entities with the default sizes send
    // nothing.
    eobj_gl.point_size(size);
    eobj_gl.line_width(size);
    eobj_gl.material(material);
    eobj_gl.colour_material(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // With colour material on, the colours sent by draw_entity drive the ambient and diffuse
    // material, so lit polygons show their own colour.
    eobj_gl.enable(GL_COLOR_MATERIAL);
    eobj_gl.enable(GL_LIGHTING);
    cache.lighting = 1;
    // Matches neither on nor off, which forces the call below to send the object's blending.
    cache.blending = -1;
    set_blending((o->flags & EOBJ_BLENDED) != 0);
}

}  // namespace

// Relies on prepare having filled the cache. Filled polygons are lit and get their face normal;
// outlines, lines and points are drawn in their plain colour.
static void draw_entity(const eOBJ* o, const EntityRecord* e) {
    const bool lit = (e->flags & ENTITY_FILLED) != 0;
    set_lighting(lit);
    if (lit) eobj_gl.normal(e->face_normal.x, e->face_normal.y, e->face_normal.z);
    set_blending((e->flags & ENTITY_BLENDED) != 0);
    if (e->point_size != cache.point_size) {
        cache.point_size = e->point_size;
        eobj_gl.point_size(static_cast<float>(e->point_size * line_width * params.vscale));
    }
    if (e->line_width != cache.line_width) {
        cache.line_width = e->line_width;
        eobj_gl.line_width(static_cast<float>(e->line_width * line_width * params.vscale));
    }
    if (e->colour[0] != cache.colour[0] || e->colour[1] != cache.colour[1] || e->colour[2] != cache.colour[2] ||
        e->alpha != cache.colour[3]) {
        for (int k = 0; k < 3; k++) cache.colour[k] = e->colour[k];
        cache.colour[3] = e->alpha;
        eobj_gl.colour4(e->colour[0], e->colour[1], e->colour[2], e->alpha);
    }
    if (e->texture) {
        if (!cache.texturing) {
            cache.texturing = 1;
            eobj_gl.enable(GL_TEXTURE_2D);
        }
        // Binds when the texture changes, so entities in a row that share one image bind it once.
        if (cache.texture != e->texture) {
            cache.texture = e->texture;
            eobj_gl.bind_texture(GL_TEXTURE_2D, e->texture);
        }
    }
    static const double corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    eobj_gl.begin(static_cast<unsigned>(e->primitive));
    for (int k = 0; k < e->index_count; k++) {
        if (e->normal_indices) {
            const Vec3& n = o->vertices[e->normal_indices[k]];
            // Sent before each vertex, these normals take the place of the face normal set above
            // and let the shading vary over the polygon.
            eobj_gl.normal(n.x, n.y, n.z);
        }
        // The first four vertices take the corners of the image in turn. A fifth would send none,
        // and GL would go on using (0,1).
        if (e->texture && k < 4) eobj_gl.tex_coord(corners[k][0], corners[k][1]);
        const Vec3& v = o->vertices[e->indices[k]];
        eobj_gl.vertex(v.x, v.y, v.z);
    }
    eobj_gl.end();
}

// The old method prepares and restores GL around each object of the chain with the entity
// material; the new one once for the chain with material 3 and the first object's blending.
void draw_eobj(eOBJptr o) {
    if (!o) return;
    if (eobj_new_method) {
        // One prepare for the whole chain means that the cache carries over from one object to the
        // next, so equal state at the join is not sent again.
        prepare(o, 3);
        for (const eOBJ* p = o; p; p = p->next)
            for (const EntityRecord* e = p->first_entity; e; e = e->next) draw_entity(p, e);
        eobj_gl.pop_attributes();
        return;
    }
    for (const eOBJ* p = o; p; p = p->next) {
        prepare(p, eobj_material);
        for (const EntityRecord* e = p->first_entity; e; e = e->next) draw_entity(p, e);
        eobj_gl.pop_attributes();
    }
}

// Six faces with outward normals in the order +z, −z, +x, −x, +y, −y, spanning centre ± size/2.
void draw_box(const Vec3& c, const Vec3& size, const double colour[3]) {
    const double x0 = c.x - size.x / 2, x1 = c.x + size.x / 2, y0 = c.y - size.y / 2, y1 = c.y + size.y / 2,
                 z0 = c.z - size.z / 2, z1 = c.z + size.z / 2;
    eobj_gl.material(3);
    eobj_gl.colour_material(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    // Just the enable flags are saved and restored. The material and the colour set here remain in
    // force afterwards.
    eobj_gl.push_attributes(GL_ENABLE_BIT);
    eobj_gl.enable(GL_COLOR_MATERIAL);
    eobj_gl.enable(GL_LIGHTING);
    eobj_gl.colour4(colour[0], colour[1], colour[2], 1.0);
    // The corners of each face run counter-clockwise when seen from outside, in agreement with the
    // normal; a changed order would turn the face round.
    struct Face {
        double n[3];
        double v[4][3];
    } const box[6] = {
        {{0, 0, 1}, {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}}},
        {{0, 0, -1}, {{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}}},
        {{1, 0, 0}, {{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}}},
        {{-1, 0, 0}, {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}}},
        {{0, 1, 0}, {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}}},
        {{0, -1, 0}, {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}}},
    };
    eobj_gl.begin(GL_QUADS);
    for (const Face& f : box) {
        eobj_gl.normal(f.n[0], f.n[1], f.n[2]);
        for (const auto& v : f.v) eobj_gl.vertex(v[0], v[1], v[2]);
    }
    eobj_gl.end();
    eobj_gl.pop_attributes();
}

// ---- the lattice ----

// A site p (its coordinates less the offset) is inside when a·p + d ≤ 0 for the plane of every
// polygon, which for a convex object with outward-facing planes is the solid.
void rasterise_eobj(const eOBJ* o, int value, unsigned char* sites, int n, const IVec3& offset) {
    // The array must hold n × n × n sites. Those found outside the object keep the value they had.
    print_format("rasterizing scenery object `%s' into cubic lattice with value %d\n", o->name ? o->name : "", value);
    // The bounds in doubles first: a box far beyond the lattice (a vertex at 1e300) has no int
    // bounds at all, and is refused before any is made.
    const double box_lo[3] = {o->box_min.x, o->box_min.y, o->box_min.z};
    const double box_hi[3] = {o->box_max.x, o->box_max.y, o->box_max.z};
    const int shift[3] = {offset.x, offset.y, offset.z};
    int lo[3], hi[3];
    for (int k = 0; k < 3; k++) {
        // std::round, like round_to_int, takes halves away from zero.
        const double first = std::round(box_lo[k]) + shift[k] - 2.0;
        const double last = std::round(box_hi[k]) + shift[k] + 2.0;
        // The margin of 2 sites has to fit as well: a box from −3 to 3 with offset 10 spans 5 to
        // 15, which fits n = 16 but not n = 15. Written as a negation, the test also refuses a
        // bound that is not a number.
        if (!(first >= 0.0 && last < static_cast<double>(n))) {
            report_message("!bounding box of object doesn't lie within lattice");
            return;
        }
        // Gives the same bounds as integers, now known to lie between 0 and n − 1, so the loops
        // stay within the array.
        lo[k] = round_to_int(box_lo[k]) + shift[k] - 2;
        hi[k] = round_to_int(box_hi[k]) + shift[k] + 2;
    }
    print_format("lattice bbox: (%d, %d, %d) --> (%d, %d, %d)\n", lo[0], lo[1], lo[2], hi[0], hi[1], hi[2]);
    for (int z = lo[2]; z <= hi[2]; z++)
        for (int y = lo[1]; y <= hi[1]; y++)
            for (int x = lo[0]; x <= hi[0]; x++) {
                // Taking the offset away again brings the site back into the object's coordinates,
                // in which the planes were computed.
                const double px = x - offset.x, py = y - offset.y, pz = z - offset.z;
                bool inside = true;
                // Stops at the first plane that has the site on its outer side. An object without
                // polygons has no such plane, so its whole padded box is filled.
                for (const EntityRecord* e = o->first_entity; e && inside; e = e->next)
                    if (e->primitive == GL_POLYGON && e->index_count >= 3)
                        inside = e->plane[0] * px + e->plane[1] * py + e->plane[2] * pz + e->plane[3] <= 0;
                // x runs fastest, then y, then z: with n = 10 the site (3, 2, 1) is number 123.
                // The cast makes the product a size_t, which a large lattice needs beyond the
                // range of int.
                if (inside) sites[(static_cast<size_t>(z) * n + y) * n + x] = static_cast<unsigned char>(value);
            }
}
