// Textures, the noise texture and the GLSL programs in a real GL context (Xvfb in CI): texture
// sizes in GL, every shipped shader linked with exactly the uniforms its set-up gives, the refused
// sources, and the orb and orbit commands. Without a display every test is skipped.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/freeglut.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "core/command.h"
#include "core/files.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/runtime.h"
#include "model/knot_arrays.h"
#include "render/colour/colour.h"
#include "render/scene/draw_knot.h"
#include "render/colour/materials.h"
#include "render/lighting/shaders.h"
#include "render/lighting/surface_effects.h"
#include "render/lighting/textures.h"
#include "tests/unit/knot_test_support.h"
#include "tests/unit/output_capture.h"
#include "gl_display.h"
#include "tests/scratch_folder.h"

namespace {

using gl_test::display_ready;

// A closed ring of n beads of radius 2 in the xy plane.
void ring_knot(int n) {
    std::vector<Vec3> p;
    // The n points stop one step short of a full turn, because point n would repeat point 0; the
    // true flag closes the ring instead. With n = 12 the beads are 30 degrees apart: bead 0 at (2,
    // 0, 0), bead 3 at (0, 2, 0).
    for (int i = 0; i < n; i++) p.push_back({2 * std::cos(2 * M_PI * i / n), 2 * std::sin(2 * M_PI * i / n), 0});
    build_test_knot({{p, true}});
}

// The static flag adds the two directories once per process, however many tests call this, so the
// search path does not grow. The colours are loaded again on every call, since an earlier test may
// have changed them.
void use_shipped_resources() {
    static bool added = false;
    if (!added) {
        added = true;
        add_search_dirs(QX_SOURCE_HOME "/basic", "r");
        add_search_dirs(QX_SOURCE_HOME "/../tests/fixtures", "r");
    }
    gl_test::use_shipped_colours();
}

// Reads level 0 of the knot texture. It leaves texture_object bound to GL_TEXTURE_2D, which a
// caller can use for further queries on the same object.
GLint bound_2d_size(GLenum what) {
    GLint v = 0;
    glBindTexture(GL_TEXTURE_2D, texture_object);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, what, &v);
    return v;
}

class TexturesGL : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!display_ready()) GTEST_SKIP() << "no display";
        use_shipped_resources();
        select_view_window();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even when SetUp has skipped the test, so the display check is
        // repeated before any command that could touch GL.
        if (!display_ready()) return;
        // The shader program and the texture are globals that outlive a test; left on, they would
        // show up in the next one.
        execute_command_line("glsl off");
        execute_command_line("texture reset");
    }
};

TEST_F(TexturesGL, CheckerboardsAndTeximageBecomeTextureObjects) {
    run_captured("texture checker 64");
    EXPECT_EQ(texture_image, nullptr);
    ASSERT_NE(texture_object, 0u);
    EXPECT_EQ(bound_2d_size(GL_TEXTURE_WIDTH), 64);
    EXPECT_EQ(bound_2d_size(GL_TEXTURE_HEIGHT), 64);
    unsigned first = texture_object;
    run_captured("texture checker");
    EXPECT_EQ(bound_2d_size(GL_TEXTURE_WIDTH), 128);
    // GL may hand a deleted name out again. If first was 3 and the new object is also 3,
    // glIsTexture(3) is true although the old object is gone, so equal names are let through.
    EXPECT_FALSE(glIsTexture(first) && first != texture_object) << "the old object is deleted";
    EXPECT_EQ(texture_gen_mode, 16);

    // The ring has to be there before the teximage commands, because component_table[0] is read
    // below.
    ring_knot(12);
    ASSERT_GT(knot.component_count, 0);
    run_captured("teximage new 16 16");
    run_captured("teximage row 3 red");
    run_captured("teximage apply");
    EXPECT_EQ(texture_gen_mode, 2);
    EXPECT_EQ(texture_repeat_u, 1);
    EXPECT_EQ(knot.component_table[0].u_repeat, 1);
    EXPECT_EQ(knot.component_table[0].v_repeat, 1);
    EXPECT_EQ(bound_2d_size(GL_TEXTURE_WIDTH), 16);
    GLint wrap = 0;
    // This queries whatever is bound to GL_TEXTURE_2D; the bound_2d_size call above has just bound
    // texture_object.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);  // normal mode repeats the image along the tube
}

TEST_F(TexturesGL, OnOffAroundTheKnotDraw) {
    ring_knot(12);
    run_captured("texture checker 32");
    run_captured("texture on");
    EXPECT_EQ(texture_on, 1);
    draw_knot();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "texturing is not left on after the knot";
    run_captured("texture o");
    EXPECT_EQ(texture_on, 0) << "o is off, tested before on";
}

TEST_F(TexturesGL, ImageFilesWithAndWithoutAModeWord) {
    ScratchFolder folder("texture");
    ASSERT_FALSE(folder.path().empty());
    const std::string& dir = folder.path();
    std::string path = dir + "/picture.ppm";
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "P6\n16 8\n255\n");
    // 16 x 8 pixels of three bytes make 384 bytes, and the mask starts the ramp again at 256.
    // Width and height differ, so a loader that swapped them would fail the size checks below.
    for (int i = 0; i < 16 * 8 * 3; i++) std::fputc(i & 255, f);
    // Closing flushes the buffered bytes; the texture command opens the file by name and would
    // otherwise find it incomplete.
    std::fclose(f);
    run_captured(("texture eye " + path).c_str());
    EXPECT_EQ(texture_gen_mode, 8);
    EXPECT_EQ(bound_2d_size(GL_TEXTURE_WIDTH), 16);
    EXPECT_EQ(bound_2d_size(GL_TEXTURE_HEIGHT), 8);
    // No picture.pgm was written. The message must name the path with .ppm added, which shows that
    // another extension is kept and not replaced.
    std::string said = run_captured(("texture " + dir + "/picture.pgm").c_str());
    EXPECT_NE(said.find("picture.pgm.ppm'"), std::string::npos) << said;
    said = run_captured(("texture sideways " + path).c_str());
    EXPECT_NE(said.find("unknown texture mode `sideways'"), std::string::npos) << said;
    said = run_captured("texture x y z");
    EXPECT_NE(said.find("inappropriate use of `texture' command!"), std::string::npos) << said;
}

TEST_F(TexturesGL, ViewTextureHasTheWindowsSize) {
    run_captured("texture view");
    EXPECT_EQ(texture_width, window_table[VIEW_WINDOW].width);
    EXPECT_EQ(texture_height, window_table[VIEW_WINDOW].height);
    EXPECT_NE(texture_object, 0u);
    EXPECT_EQ(texture_image, nullptr);
}

// The uniforms each shipped shader declares and its set-up gives (active ones only: GLSL drops
// what a shader does not use, and then the set-up's value would go nowhere).
struct ShaderCase {
    const char* name;
    // A set, so the order in which the driver lists its uniforms does not matter.
    std::set<std::string> uniforms;
    // True when the set-up must leave a texture in shader_texture.
    bool noise;
};
// The noise flag is true in exactly the rows that list Noise or sampler3d. A uniform added to a
// shader, removed from it or optimised away needs the same change here, since the sets are
// compared for equality.
const ShaderCase kShaders[] = {
    {"Gooch", {"WarmColor", "CoolColor", "SurfaceColor", "LightPosition", "DiffuseWarm", "DiffuseCool"}, false},
    {"Orb", {"OrbColour"}, false},
    {"Fire", {"LightPosition", "NoiseScale", "Scale", "Color1", "Color2", "Offset", "Noise"}, true},
    {"Inferno", {"Scale", "Extent", "FireColor1", "FireColor2", "sampler3d", "Offset"}, true},
    {"Polkadot", {"LightPosition", "SpecularContribution", "Spacing", "DotSize", "ModelColour", "PolkaDotColour"}, false},
    {"Eroded-orig", {"LightPosition", "Scale", "Offset", "sampler3d"}, true},
    {"Eroded", {"LightPosition", "Scale", "Offset", "sampler3d", "ComponentColour"}, true},
    {"Cloud1", {"LightPos", "Scale", "SkyColor", "CloudColor", "Noise"}, true},
    {"Brick", {"BrickColor", "MortarColor", "BrickSize", "BrickPct", "LightPosition"}, false},
    {"Wood1", {"GrainSizeRecip", "Scale", "LightPosition", "DarkColor", "spread"}, false},
    {"Wood2",
     {"LightPos", "Scale", "LightWoodColor", "DarkWoodColor", "RingFreq", "NoiseScale", "Noisiness", "Noise",
      "GrainThreshold", "LightGrains", "GrainScale"},
     true},
    {"Toon", {"Edge", "Phong", "DiffuseColor", "PhongColor"}, false},
    {"Lattice",
     {"LightPosition", "LightColor", "EyePosition", "Specular", "Ambient", "Kd", "SurfaceColor", "Scale", "Threshold"},
     false},
};

TEST_F(TexturesGL, EveryShippedShaderLinksWithExactlyItsUniforms) {
    for (const ShaderCase& c : kShaders) {
        std::string said = run_captured((std::string("glsl shader ") + c.name).c_str());
        ASSERT_NE(shader_program, 0u) << c.name << ": " << said;
        EXPECT_EQ(said.find("***"), std::string::npos) << c.name << ": " << said;
        GLint linked = 0, count = 0;
        glGetProgramiv(shader_program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE) << c.name;
        glGetProgramiv(shader_program, GL_ACTIVE_UNIFORMS, &count);
        std::set<std::string> active;
        for (GLint i = 0; i < count; i++) {
            char name[128];
            GLint size;
            GLenum type;
            glGetActiveUniform(shader_program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type, name);
            // Built-in uniforms such as gl_ModelViewMatrix are reported as active too, but no
            // set-up supplies them, so the gl_ prefix is filtered out.
            if (std::string(name).compare(0, 3, "gl_") != 0) active.insert(name);
        }
        EXPECT_EQ(active, c.uniforms) << c.name;
        // The shaders follow one another without a glsl off between them. Polkadot comes right
        // after Inferno, so this also checks that a noise texture is dropped when the next shader
        // has none.
        EXPECT_EQ(shader_texture != 0, c.noise) << c.name;
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << c.name;
    }
}

// The vector starts at -1, so a misspelt or inactive name, for which GL writes nothing, fails the
// comparison instead of reading as 0. GL writes as many floats as the uniform has, whatever n
// says: n must be at least 3 for a vec3, or the write runs past the vector.
std::vector<float> uniform_values(const char* name, int n) {
    std::vector<float> v(static_cast<size_t>(n), -1.0f);
    glGetUniformfv(shader_program, glGetUniformLocation(shader_program, name), v.data());
    return v;
}

TEST_F(TexturesGL, SetUpsTakeTheirWordsAndOptions) {
    run_captured("glsl shader gooch 7");
    EXPECT_EQ(uniform_values("WarmColor", 3), (std::vector<float>{0.6f, 0.6f, 0.0f})) << "scheme 7 is scheme 0";
    EXPECT_EQ(silhouette_on, 1);
    run_captured("glsl shader Gooch 3");
    EXPECT_EQ(uniform_values("CoolColor", 3), (std::vector<float>{0.0f, 0.0f, 1.0f}));

    // The option replaces Color1 alone; Color2 is checked below to show that the other default
    // stays.
    std::string said = run_captured("glsl shader fire COL1 red");
    EXPECT_EQ(silhouette_on, 0) << "cleared with every program change";
    EXPECT_EQ(uniform_values("Color1", 3), (std::vector<float>{1.0f, 0.0f, 0.0f})) << said;
    EXPECT_EQ(uniform_values("Color2", 3), (std::vector<float>{0.6f, 0.1f, 0.0f}));
    GLint size = 0;
    glBindTexture(GL_TEXTURE_3D, shader_texture);
    glGetTexLevelParameteriv(GL_TEXTURE_3D, 0, GL_TEXTURE_DEPTH, &size);
    EXPECT_EQ(size, 64);

    run_captured("glsl shader inferno 0.25");
    EXPECT_EQ(uniform_values("Scale", 1)[0], 0.25f);
    EXPECT_EQ(uniform_values("Extent", 1)[0], 0.7f);

    run_captured("glsl shader eroded");
    EXPECT_EQ(component_colour_uniform, 1);
    // Uniform values are stored in the program object, so the colour sent between the two glsl_set
    // calls can still be read back afterwards.
    glsl_set(1);
    set_glsl_component_colours(0.25, 0.5, 0.75);
    glsl_set(0);
    EXPECT_EQ(uniform_values("ComponentColour", 3), (std::vector<float>{0.25f, 0.5f, 0.75f}));

    run_captured("glsl shader brick");
    run_captured("glsl brcl 0.5 0.25 1");
    EXPECT_EQ(uniform_values("BrickColor", 3), (std::vector<float>{0.5f, 0.25f, 1.0f}));

    run_captured("glsl shader none");
    EXPECT_EQ(shader_program, 0u);
    EXPECT_EQ(component_colour_uniform, 0);
}

TEST_F(TexturesGL, BadSourcesLeaveNoProgram) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"glsl shader broken", "shader `Broken.frag' does not compile"},
        {"glsl shader unlinked", "shader program `Unlinked' does not link"},
        {"glsl shader nosuch", "one or more shaders not found"},
        {"glsl shader ../basic/shaders/Gooch", "bad shader name `../basic/shaders/Gooch'"},
        {"glsl shader sub/Gooch", "bad shader name `sub/Gooch'"},
        {"glsl frobnicate", "unknown option `frobnicate'"},
        {"glsl use planets", "unknown option `planets'"},
    };
    for (const Case& c : cases) {
        // Every row starts from a working Gooch program, which also turns silhouette_on on. The
        // zeros checked below therefore prove that the refused line cleared them, not that they
        // were never set.
        run_captured("glsl shader gooch");
        ASSERT_NE(shader_program, 0u);
        std::string said = run_captured(c.line);
        EXPECT_NE(said.find(c.message), std::string::npos) << c.line << ": " << said;
        // The last two rows name no shader, so for them the message alone is checked.
        if (std::string(c.line).find("shader") != std::string::npos) {
            EXPECT_EQ(shader_program, 0u) << c.line;
            EXPECT_EQ(silhouette_on, 0) << c.line;
        }
    }
    // The compiler's log reaches the user.
    std::string said = run_captured("glsl shader broken");
    // Without its first letter the word matches both "Error" and "error", as drivers differ in
    // their wording.
    EXPECT_NE(said.find("rror"), std::string::npos) << said;
    execute_command_line("glsl shader toon");
    execute_command_line("reset");
    EXPECT_EQ(shader_program, 0u) << "the reset releases the program";
}

TEST_F(TexturesGL, OrbRecordsRangesAndValues) {
    ring_knot(12);
    ASSERT_GT(knot.bead_count, 6);
    run_captured("orb init");
    ASSERT_GE(orbs.size(), static_cast<size_t>(knot.bead_capacity));
    run_captured("orb 5 hi (1/2)");
    EXPECT_GE(orbs[5].hi, 1.0);
    EXPECT_LE(orbs[5].hi, 2.0);
    // The range (1/2) gives a value that is not known beforehand, so the sum is built from the
    // stored one. A value of 1.5 would give 1.5 + 5 + 0.3 + 1.02 = 7.82.
    EXPECT_DOUBLE_EQ(orbs[5].cycle, orbs[5].hi + 5.0 + 0.3 + 1.02);
    EXPECT_EQ(orbs[4].hi, 3.0);
    run_captured("orb all hcolour red");
    for (int i = 0; i < knot.bead_count; i++) EXPECT_EQ(orbs[static_cast<size_t>(i)].hcolour[1], 0.0);
    EXPECT_EQ(orbs[0].hcolour[0], 1.0);
    run_captured("orb all in 0");
    EXPECT_EQ(orbs[2].in, 0.000001);
    // Bead 2 lies inside the range 1 to 3 and takes the 7; bead 4 lies outside and keeps 5.
    run_captured("orb 1 3 lo 7");
    EXPECT_EQ(orbs[2].lo, 7.0);
    EXPECT_EQ(orbs[4].lo, 5.0);
    run_captured("orb size 0.1 0.2 30");
    EXPECT_EQ(orb_size[2], 30.0);
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"orb 3 1 in 2", "ridiculous value for one or more parameters (3 and/or 1)"},
        {"orb 0 100000 in 2", "ridiculous value for one or more parameters (0 and/or 100000)"},
        {"orb all sideways 2", "unknown keyword `sideways'"},
        {"orb frobnicate", "inappropriate usage of this command"},
        {"orb all hcolour 3", "a colour is needed"},
        {"orb all hi red", "a number or a range"},
    };
    for (const Case& c : cases) {
        std::string said = run_captured(c.line);
        EXPECT_NE(said.find(c.message), std::string::npos) << c.line << ": " << said;
    }
    // The expected line depends on the commands before it: red, 0 stored as 0.000001, then 7. The
    // cycle is 0.000001 + 3 + 1.02 + 7 = 11.020001, printed as 11.0. It also shows that the
    // refused lines above, several of them addressed to all beads, changed nothing in this record.
    std::string said = run_captured("orb 2 info");
    EXPECT_NE(said.find("2: i 0.0 h 3.0 o 1.0 l 7.0 c 11.0 a 0.0, hc 1.0 0.0 0.0 lc 0.0 0.0 0.0"), std::string::npos)
        << said;
    // The records grow with the bead capacity.
    allocate_beads(knot.bead_capacity + 100, 1);
    run_captured("orb info");
    EXPECT_GE(orbs.size(), static_cast<size_t>(knot.bead_capacity));
}

TEST_F(TexturesGL, OrbitWaitsForSetAndScale) {
    ring_knot(12);
    Vec3 before = knot.bead_positions[0];
    run_captured("orbit update");
    EXPECT_EQ(knot.bead_positions[0].x, before.x) << "nothing before set and scale";
    std::string said = run_captured("orbit set 1 2 3");
    EXPECT_NE(said.find("orbit set RV TV RE TE"), std::string::npos);
    said = run_captured("orbit set 1 2 3 4");
    EXPECT_NE(said.find("1.000000 2.000000 3.000000 4.000000"), std::string::npos) << said;
    EXPECT_EQ(knot.bead_count, 2);
    // The set has replaced the ring of 12 with a knot of two beads, so the reference position is
    // taken again.
    before = knot.bead_positions[0];
    run_captured("orbit update");
    EXPECT_EQ(knot.bead_positions[0].x, before.x) << "nothing before scale";
    run_captured("orbit scale 2 100000");
    run_captured("orbit update");
    // Right after the set the angle is near 0: bead 0 at (SR RV, 0, 0), bead 1 at (SR RE, 0, 0).
    EXPECT_NEAR(knot.bead_positions[0].x, 2.0, 1e-3);
    // The tolerance is wider than for x because some time passes between set and update. At a
    // small angle y grows in proportion to it and x hardly changes: at radius 2 an angle of 0.005
    // moves y by 0.01 but x by about 0.000025.
    EXPECT_NEAR(knot.bead_positions[0].y, 0.0, 1e-2);
    // The third number of the set times the scale: 3 x 2 = 6.
    EXPECT_NEAR(knot.bead_positions[1].x, 6.0, 1e-3);
    EXPECT_EQ(knot.bead_positions[1].z, 0.0);
}

}  // namespace
