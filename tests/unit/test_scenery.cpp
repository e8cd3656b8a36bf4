// Scenery objects on a fixed clock and projection: attachment positions and out-of-range objects,
// the back-to-front sort, scale and rotation animation, the drift, the obstacle box and the bounce
// of the relaxation, the entity cache and reference counts, entity text, the save's offsets, the
// command's settings and the crossing-number sphere's triangles and colours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/output.h"
#include "core/parameters.h"
#include "dynamics/forces.h"
#include "dynamics/relax.h"
#include "dynamics/relax_services.h"
#include "model/knot_arrays.h"
#include "render/overlays/orientation_arrows.h"
#include "scenery/acn_sphere.h"
#include "scenery/eobj.h"
#include "scenery/scenery_drawing.h"
#include "scenery/scenery_loading.h"
#include "scenery/scenery_objects.h"
#include "tests/unit/knot_test_support.h"
#include "tests/scratch_folder.h"

namespace {

// Places scenery objects around a small test knot and checks where they sit and how they sort,
// animate, load, save and turn beads back. The fixture swaps the scenery clock and projection for
// fake_now and fake_screen, so depth is plain world z, and it resets the scenery before and after
// a test. Objects are made bare, from entity text or from a file, and end up in the shared
// scenery_list, which objects() reads in link order. The sphere tests put counters into eobj_gl,
// so triangles and colours are counted instead of drawn.
double fake_time = 0;
double fake_now() { return fake_time; }
// Depth is the world z: larger z is farther back.
void fake_screen(Vec3* window, const Vec3* world) { *window = Vec3{world->x, world->y, world->z}; }

// The first line gives the object its name, then come the vertex count, the vertices, and faces
// that index the vertices from 0.
const char* kSquare = "# Green square\n4\n0 0 0\n1 0 0\n1 1 0\n0 1 0\nf 0 1 2 3\n";
// Only the bottom and top faces are listed, but the eight vertices still span the full box from 0
// to 1 on the three axes, which is what the obstacle tests need.
const char* kCube =
    "# Unit cube\n8\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\nf 0 3 2 1\nf 4 5 6 7\n";

struct SceneryTest : ::testing::Test {
    // Copied while the fixture is constructed, before SetUp overwrites the services, so TearDown
    // can put the real ones back.
    SceneryServices saved = scenery_services;
    AcnSphere saved_sphere = acn_sphere;
    void SetUp() override {
        scenery_services = {fake_now, fake_screen};
        fake_time = 0;
        reset_scenery();
        // Eight beads in total: component 0 is a closed ring of beads 0 to 4 on y = 0, component 1
        // is open with beads 5 to 7 on y = 5.
        build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, true},
                         {{{0, 5, 0}, {1, 5, 0}, {2, 5, 0}}, false}});
    }
    void TearDown() override {
        reset_scenery();
        scenery_services = saved;
        acn_sphere = saved_sphere;
    }
    static std::vector<SceneryObject*> objects() {
        std::vector<SceneryObject*> v;
        // Follows the next links from the head, so the order of the vector is the order the sort
        // left behind.
        for (SceneryObject* o = scenery_list.head; o; o = o->next) v.push_back(o);
        return v;
    }
    // Runs fn with output going to captured_output and returns what was printed. The buffer is
    // cleared first, so the result holds the text of this call alone; calls must not be nested,
    // because the inner one would clear the buffer and switch capture off.
    static std::string quietly(const std::function<void()>& fn) {
        captured_output.clear();
        capture_output = 1;
        fn();
        capture_output = 0;
        return captured_output;
    }
};

TEST_F(SceneryTest, AttachmentPositionsAndOutOfRange) {
    SceneryObject* bead = create_scenery_object(SCENERY_GROUP, 0);
    // The fraction interpolates towards the next bead: a quarter of the way from bead 2 at x = 2
    // to bead 3 at x = 3 gives 2.25.
    set_scenery_attachment(bead, SCEN_BEAD, 2.25);
    ASSERT_TRUE(update_scenery_position(bead));
    EXPECT_DOUBLE_EQ(bead->position.x, 2.25);
    // The last bead of a closed ring interpolates towards its first.
    set_scenery_attachment(bead, SCEN_BEAD, 4.5);
    // Halfway from bead 4 at x = 4 back to bead 0 at x = 0 gives 2.
    ASSERT_TRUE(update_scenery_position(bead));
    EXPECT_DOUBLE_EQ(bead->position.x, 2.0);

    SceneryObject* ends = create_scenery_object(SCENERY_GROUP, 0);
    // Attaches to the end of component 1, which is bead 7 at (2, 5, 0).
    set_scenery_attachment(ends, SCEN_ECOMP, 1);
    ASSERT_TRUE(update_scenery_position(ends));
    EXPECT_EQ(ends->position.x, 2.0);
    EXPECT_EQ(ends->position.y, 5.0);
    EXPECT_EQ(scenery_object_bead(ends), 7);
    // The knot has components 0 and 1, so index 2 has no position and the update reports failure.
    set_scenery_attachment(ends, SCEN_BCOMP, 2);
    EXPECT_FALSE(update_scenery_position(ends));

    // Arc length is a fraction of all beads: 0.5 of 8 beads is bead 4.
    SceneryObject* arc = create_scenery_object(SCENERY_GROUP, 0);
    set_scenery_attachment(arc, SCEN_ARCLENGTH, 0.5);
    // The conversion happens when the attachment is set: what is stored is a plain bead
    // attachment, and the fraction is gone.
    EXPECT_EQ(arc->flags & SCEN_ATTACH_MASK, uint32_t(SCEN_BEAD));
    EXPECT_EQ(arc->attachment_index, 4);

    // Bead 9 of eight is skipped, and comes back once the knot has ten beads.
    set_scenery_attachment(bead, SCEN_BEAD, 9);
    EXPECT_FALSE(update_scenery_position(bead));
    build_test_knot({{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {6, 0, 0}, {7, 0, 0},
                       {8, 0, 0}, {9, 0, 0}}, true}});
    // The failed update left the attachment in place, so the object recovers without being
    // attached again.
    EXPECT_TRUE(update_scenery_position(bead));
    EXPECT_EQ(bead->position.x, 9.0);
}

TEST_F(SceneryTest, SortBackToFrontPriorityAndOpaqueFirst) {
    struct Case {
        double z;
        int priority;
        const char* label;
    };
    const Case cases[] = {{1, 0, "near"}, {5, 0, "far"}, {3, 1, "mid high"}, {3, 4, "mid top"}, {3, 1, "mid high 2"}};
    std::vector<SceneryObject*> made;
    for (const Case& c : cases) {
        // An object takes its priority from the settings at the moment it is created, so this has
        // to come before the create call.
        scenery_settings.priority = c.priority;
        SceneryObject* o = create_scenery_object(SCENERY_GROUP, 0);
        o->position = Vec3{0, 0, c.z};
        made.push_back(o);
    }
    // An opaque untextured model goes first whatever its depth; a transparent one keeps its depth.
    SceneryObject* opaque = add_scenery_from_string(kSquare, 0);
    SceneryObject* clear = add_scenery_from_string(kSquare, EOBJ_TRANSPARENT);
    ASSERT_TRUE(opaque && clear);
    opaque->position = Vec3{0, 0, -50};
    clear->position = Vec3{0, 0, 4};
    const void* array_before = nullptr;
    scenery_sort();
    array_before = scenery_sort_array_data();
    // After the opaque model, depth falls 5, 4, 3, 1. At depth 3 the object with priority 4 leads,
    // and the two with priority 1 stay in the order they were made.
    const std::vector<SceneryObject*> want = {opaque, made[1], clear, made[3], made[2], made[4], made[0]};
    EXPECT_EQ(objects(), want);
    EXPECT_EQ(scenery_list.tail, made[0]);
    // The sort relinks the list in both directions, so the new head must not keep a link to its
    // former predecessor.
    EXPECT_EQ(scenery_list.head->previous, nullptr);
    scenery_sort();
    EXPECT_EQ(objects(), want);  // a second sort of a sorted list changes nothing, ties included
    // The object count has not changed, so the second sort works in the same array instead of
    // allocating another.
    EXPECT_EQ(scenery_sort_array_data(), array_before);
}

TEST_F(SceneryTest, ScaleAnimationAndTurning) {
    SceneryObject* o = create_scenery_object(SCENERY_GROUP, 0);
    o->target_scale = 2;
    // The expected values fit a start at scale 1 and growth of 1 per unit of time: 1 + 0.5 = 1.5,
    // then 2.0.
    animate_scenery_scale(o, 0.5);
    EXPECT_DOUBLE_EQ(o->scale, 1.5);
    animate_scenery_scale(o, 0.5);
    EXPECT_DOUBLE_EQ(o->scale, 2.0);
    animate_scenery_scale(o, 3.0);
    EXPECT_DOUBLE_EQ(o->scale, 2.0);  // never past the target
    o->target_scale = 0.5;
    // So high a rate would carry the scale well below 0.5 within one time unit, which tests the
    // stop on the way down too.
    o->shrink_rate = 10;
    animate_scenery_scale(o, 1.0);
    EXPECT_DOUBLE_EQ(o->scale, 0.5);

    o->rotation_rate = 90;
    EXPECT_DOUBLE_EQ(scenery_rotation_angle(o, 1.0), 90.0);
    // Angles are wrapped into 0 up to but not including 360: 4 * 90 = 360 becomes 0, and -90 below
    // becomes 270.
    EXPECT_DOUBLE_EQ(scenery_rotation_angle(o, 4.0), 0.0);
    o->rotation_rate = -90;
    EXPECT_DOUBLE_EQ(scenery_rotation_angle(o, 1.0), 270.0);
}

TEST_F(SceneryTest, DynamicDriftFollowsTheField) {
    params.par0 = 0.5;
    params.par1 = 0.25;
    // The dynamic setting is also read at creation, so the first object drifts and the second,
    // made after it is cleared, stays put.
    scenery_settings.dynamic = 1;
    SceneryObject* o = create_scenery_object(SCENERY_GROUP, 0);
    scenery_settings.dynamic = 0;
    SceneryObject* still = create_scenery_object(SCENERY_GROUP, 0);
    o->position = still->position = Vec3{1, 2, 3};
    Vec3 e, ax, ay, az;
    // The field is sampled before the move, because the step uses its value at the old position.
    electric_field_at_point(e, o->position);
    get_rotation_axes(&ax, &ay, &az);
    move_dynamic_scenery();
    EXPECT_NEAR(o->velocity.x, 0.5 * e.x, 1e-12);
    // One step adds the velocity, par0 times the field, and then par1 along the second rotation
    // axis.
    EXPECT_NEAR(o->position.x, 1 + 0.5 * e.x + 0.25 * ay.x, 1e-12);
    EXPECT_NEAR(o->position.y, 2 + 0.5 * e.y + 0.25 * ay.y, 1e-12);
    EXPECT_NEAR(o->position.z, 3 + 0.5 * e.z + 0.25 * ay.z, 1e-12);
    EXPECT_EQ(still->position.x, 1.0);
    params.par0 = params.par1 = 0;
}

TEST_F(SceneryTest, ObstacleBoxAndTheBounce) {
    SceneryObject* plain = add_scenery_from_string(kCube, 0);
    ASSERT_TRUE(plain);
    EXPECT_EQ(point_inside_scenery(Vec3{0.5, 0.5, 0.5}), 0);  // no obstacle flag: nothing is inside
    // The flag belongs to the entity object, so a second cube in the same place turns the volume
    // into an obstacle.
    ASSERT_TRUE(add_scenery_from_string(kCube, EOBJ_OBSTACLE));
    EXPECT_EQ(scenery_obstacles_present, 1);
    EXPECT_EQ(point_inside_scenery(Vec3{0.5, 0.5, 0.5}), 1);
    EXPECT_EQ(point_inside_scenery(Vec3{1, 1, 1}), 1);  // the boundary is inside
    EXPECT_EQ(point_inside_scenery(Vec3{1.01, 0.5, 0.5}), 0);

    // Beads inside the box turn back in that step, the others keep their velocity.
    build_test_knot({{{{0.5, 0.5, 0.5}, {3, 3, 3}, {0.2, 0.9, 0.1}}, true}});
    for (int b = 0; b < 3; b++) knot.bead_velocities[b] = Vec3{1, 2, 3};
    const RelaxServices saved = relax_services;
    // The relaxation reaches the scenery through this hook, so the test connects the real box
    // check and restores the services right after the call.
    relax_services.inside_obstacle = point_inside_scenery;
    fix_beads_wrt_obstacles();
    relax_services = saved;
    // Beads 0 and 2 lie in the unit cube and have (1, 2, 3) turned into (-1, -2, -3); bead 1 at
    // (3, 3, 3) is outside.
    EXPECT_EQ(knot.bead_velocities[0].x, -1.0);
    EXPECT_EQ(knot.bead_velocities[1].x, 1.0);
    EXPECT_EQ(knot.bead_velocities[2].z, -3.0);
}

// One question put to the obstacle check: which bead was asked about, its velocity at that moment,
// and the answer.
struct Seen {
    int bead;
    Vec3 velocity;
    int inside;
};
std::vector<Seen> seen;
int traced_inside(const Vec3& p) {
    // The index comes from the address, so this works only while the caller passes an element of
    // knot.bead_positions itself; a copy would give a meaningless number.
    const int b = int(&p - knot.bead_positions);
    const int in = point_inside_scenery(p);
    seen.push_back({b, knot.bead_velocities[b], in});
    return in;
}

TEST_F(SceneryTest, RelaxationStepBouncesBeadsInsideTheBox) {
    // A ring of twelve beads, half of it inside an obstacle box: the step reverses exactly the
    // velocities of the beads found inside, as they stood when the box was asked.
    build_test_knot({{{{2, 0, 0}, {1.7, 1, 0}, {1, 1.7, 0}, {0, 2, 0}, {-1, 1.7, 0}, {-1.7, 1, 0}, {-2, 0, 0},
                       {-1.7, -1, 0}, {-1, -1.7, 0}, {0, -2, 0}, {1, -1.7, 0}, {1.7, -1, 0}}, true}});
    // Two opposite corners are enough to span the box: x from 0 to 3, y from -3 to 3, z from -1 to
    // 1.
    ASSERT_TRUE(add_scenery_from_string("# box\n2\n0 -3 -1\n3 3 1\ns 0 1\n", EOBJ_OBSTACLE));
    ASSERT_EQ(scenery_obstacles_present, 1);
    const Parameters saved_params = params;
    params.verbose = 0;
    // The starting velocities differ from bead to bead and are not zero, so a missed reversal or a
    // mixed-up index shows.
    for (int b = 0; b < 12; b++) knot.bead_velocities[b] = Vec3{0.01 * (b + 1), -0.02, 0.005};
    const auto inside_before = relax_services.inside_obstacle;
    relax_services.inside_obstacle = traced_inside;
    seen.clear();
    quietly([] { relax_steps(1); });
    relax_services.inside_obstacle = inside_before;
    params = saved_params;
    // The step asks about the twelve beads once apiece; a second question would add another entry.
    ASSERT_EQ(seen.size(), 12u);
    int bounced = 0, moving = 0;
    for (const Seen& s : seen) {
        // Zero velocities would pass the sign comparison whatever the step did, so at least one
        // recorded bead has to be moving.
        moving += (s.velocity.x != 0 || s.velocity.y != 0);
        const Vec3 v = knot.bead_velocities[s.bead];
        const double sign = s.inside ? -1.0 : 1.0;
        EXPECT_DOUBLE_EQ(v.x, sign * s.velocity.x) << s.bead;
        EXPECT_DOUBLE_EQ(v.y, sign * s.velocity.y) << s.bead;
        bounced += s.inside;
    }
    EXPECT_EQ(bounced, 7);  // x >= 0: beads 0 to 3 and 9 to 11
    EXPECT_GT(moving, 0);
}

TEST_F(SceneryTest, CacheSharesOneEntityObject) {
    std::string dir_pattern = scratch_base() + "/qx_scenery_XXXXXX";
    char* dir = &dir_pattern[0];
    ASSERT_TRUE(mkdtemp(dir));
    const std::string path = std::string(dir) + "/box.eobj";
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs(kCube, f);
    std::fclose(f);
    const std::string name = std::string(dir) + "/box";
    quietly([&] {
        EXPECT_EQ(add_scenery_file("object", name.c_str(), "", 0, 2, 0, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(add_scenery_file("object", name.c_str(), "", 0, 2, 0, 0, 0, 0, 0, 0), 1);
    });
    auto v = objects();
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[0]->eobj, v[1]->eobj);
    EXPECT_EQ(v[0]->eobj->reference_count, 2);
    // Other entity flags read the file again.
    quietly([&] {
        EXPECT_EQ(add_scenery_file("object", ".flags", "", 8, 3, 0, 0, 0, 0, 0, 0), 1);
        EXPECT_EQ(add_scenery_file("object", name.c_str(), "", 0, 5, 1, 2, 3, 0, 0, 0), 1);
    });
    v = objects();
    ASSERT_EQ(v.size(), 3u);
    EXPECT_NE(v[2]->eobj, v[0]->eobj);
    EXPECT_EQ(v[2]->position.y, 2.0);
    EXPECT_TRUE(v[2]->eobj->flags & EOBJ_OBSTACLE);
    // Removing one holder leaves the shared object alive for the other.
    free_scenery_object(v[0]);
    EXPECT_EQ(v[1]->eobj->reference_count, 1);
    // A missing file makes nothing and leaves the cache empty.
    quietly([&] { EXPECT_EQ(add_scenery_file("object", "/nonexistent/none", "", 0, 2, 0, 0, 0, 0, 0, 0), 0); });
    EXPECT_EQ(cached_scenery_eobj(), nullptr);
    EXPECT_EQ(scenery_object_count(), 2);
    std::remove(path.c_str());
    rmdir(dir);
}

TEST_F(SceneryTest, ResidentObjectAndRefusals) {
    std::string said = quietly([] { add_scenery_file("object", "|0", "", 0, 2, 0, 0, 0, 0, 0, 0); });
    EXPECT_NE(said.find("no resident EOBJ loaded"), std::string::npos);
    // Seven is too many arguments for the command, and the one in the next call is too few.
    said = quietly([] { add_scenery_file("object", "x", "", 0, 7, 0, 0, 0, 0, 0, 0); });
    EXPECT_NE(said.find("bad use of this command"), std::string::npos);
    said = quietly([] { add_scenery_file("object", "", "", 0, 1, 0, 0, 0, 0, 0, 0); });
    EXPECT_NE(said.find("Needs a filename"), std::string::npos);
    said = quietly([] { add_scenery_file("object", "x", "bead", 0, 4, 0, 0, 0, 0, 1e9, 0); });
    EXPECT_NE(said.find("absurd value of"), std::string::npos);
    said = quietly([] { add_scenery_file("object", "x", "mbead", 0, 5, 0, 0, 0, 0, 1.5, 99); });
    EXPECT_NE(said.find("bad bead number"), std::string::npos);  // reported, not silent
    // A two-component knot has no single tube surface.
    said = quietly([] { add_scenery_file("object", ".tube", "", 0, 2, 0, 0, 0, 0, 0, 0); });
    EXPECT_NE(said.find("only works for 1 components knots"), std::string::npos);
    EXPECT_NE(said.find("Something terrible happened, can't do it!"), std::string::npos);
    // None of the refused calls left a half-made object in the list.
    EXPECT_EQ(scenery_object_count(), 0);
}

TEST_F(SceneryTest, EntityTextFailureMakesNothing) {
    // The text promises three vertices and supplies two, so reading stops with an error and no
    // object is made.
    quietly([] { EXPECT_EQ(add_scenery_from_string("# broken\n3\n0 0 0\n1 0 0\n", 0), nullptr); });
    quietly([] { EXPECT_EQ(add_scenery_from_string("", 0), nullptr); });
    EXPECT_EQ(scenery_object_count(), 0);
    SceneryObject* o = add_scenery_from_string(kSquare, 0);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->kind, SCENERY_EOBJ);
    EXPECT_EQ(o->eobj->reference_count, 1);
    // The name is the first line without its comment sign and the space after it.
    EXPECT_STREQ(o->eobj->name, "Green square");
}

TEST_F(SceneryTest, SaveOffsetsFacesAndReadsBack) {
    add_scenery_from_string(kCube, 0);
    add_scenery_from_string(kSquare, 0);
    std::ostringstream out;
    // The result is the total number of vertices written: 8 from the cube and 4 from the square.
    quietly([&] { EXPECT_EQ(write_scenery_entities(out, "both.eobj"), 12); });
    const std::string text = out.str();
    // rfind with start 0 can match only at the beginning, so this checks the file's header.
    EXPECT_EQ(text.rfind("# both.eobj\n12\n", 0), 0u);
    EXPECT_NE(text.find("8 9 10 11"), std::string::npos);  // the square's face after the cube's 8 vertices
    std::istringstream back(text);
    eOBJ* o = read_entity_file(back, 0, 1.0);
    ASSERT_TRUE(o);
    EXPECT_EQ(o->vertex_count, 12);
    int faces = 0;
    for (EntityRecord* e = o->first_entity; e; e = e->next) faces++;
    // Two faces from the cube and one from the square.
    EXPECT_EQ(faces, 3);
    // The object read back was never put in the scenery list, so the test has to release its
    // reference itself.
    release_eobj(o);
    reset_scenery();
    const std::string said = quietly([] { save_scenery("x", "", 2); });
    EXPECT_NE(said.find("nothing to save"), std::string::npos);
}

TEST_F(SceneryTest, ShiftGroupsNamesAndOptions) {
    SceneryObject* o = create_scenery_object(SCENERY_GROUP, 0);
    set_scenery_attachment(o, SCEN_BEAD, 7);
    shift_bead_scenery(1);
    // Eight beads: 7 + 1 = 8 wraps to 0.
    EXPECT_EQ(o->attachment_index, 0);  // the last bead moves to bead 0
    shift_bead_scenery(-17);
    // 0 - 17 = -17, and adding 24, three times around, gives 7.
    EXPECT_EQ(o->attachment_index, 7);  // wrapped into range, never negative

    // New objects take the group from the settings, so the next two are in group 3 and o, made
    // earlier, survives the delete.
    scenery_settings.group = 3;
    create_scenery_object(SCENERY_GROUP, 0);
    create_scenery_object(SCENERY_GROUP, 0);
    scenery_settings.group = 0;
    delete_scenery_object(3);
    EXPECT_EQ(objects(), std::vector<SceneryObject*>{o});

    SceneryObject* a = add_scenery_from_string(kSquare, 0);
    set_scenery_attachment(a, SCEN_BCOMP, 1);
    // The first word of the name is enough to find the object.
    set_scenery_target_scale("Green", 3);
    EXPECT_EQ(a->target_scale, 3.0);
    detach_scenery("Green square");
    EXPECT_EQ(a->flags & SCEN_ATTACH_MASK, 0u);

    // The words and their parsed numbers are parallel arrays, with the option name in slot 0 and
    // the axis in slots 1 to 3.
    char words[4][260] = {"axis", "0", "0", "0"};
    const double zero[4] = {0, 0, 0, 0};
    const std::string said = quietly([&] { set_scenery_options(words, zero, 4); });
    EXPECT_NE(said.find("can't have the zero vector as a rotation axis"), std::string::npos);
    // The refused axis changes nothing: the object still turns about z.
    EXPECT_EQ(a->rotation_axis.z, 1.0);
    char turn[4][260] = {"axis", "3", "0", "4"};
    const double v[4] = {0, 3, 0, 4};
    set_scenery_options(turn, v, 4);
    // The axis is stored at unit length: (3, 0, 4) has length 5, giving (0.6, 0, 0.8). The option
    // reaches both existing objects, a and o.
    EXPECT_DOUBLE_EQ(a->rotation_axis.x, 0.6);
    EXPECT_DOUBLE_EQ(o->rotation_axis.z, 0.8);
    delete_scenery_by_name("Green square");
    EXPECT_EQ(objects(), std::vector<SceneryObject*>{o});
}

int triangle_vertices = 0;
int colours_sent = 0;
double last_alpha_sent = -1;
void count_vertex(double, double, double) { triangle_vertices++; }
void count_colour(double, double, double, double a) {
    colours_sent++;
    last_alpha_sent = a;
}
int fixed_measure_value = 0;
// Gives the same count for any direction, so the whole sphere should get one colour.
int fixed_measure(const Vec3&) { return fixed_measure_value; }

// The sphere's triangles counted in place of drawn, the drawing calls put back when the test ends
// (also after a failed assertion).
struct CountedTriangles {
    const EobjGl saved = eobj_gl;
    CountedTriangles() {
        eobj_gl.vertex = count_vertex;
        eobj_gl.colour4 = count_colour;
    }
    ~CountedTriangles() { eobj_gl = saved; }
};

TEST_F(SceneryTest, SphereTrianglesPerLevelAndColours) {
    const CountedTriangles counted;
    acn_sphere.measure = fixed_measure;
    acn_sphere.time_limit = 60;
    for (int level : {0, 1, 3}) {
        acn_sphere.level = level;
        triangle_vertices = 0;
        EXPECT_EQ(build_acn_triangles(), 1);
        EXPECT_EQ(triangle_vertices, 3 * 20 * (1 << (2 * level))) << level;
        EXPECT_EQ(acn_sphere.triangles, acn_sphere.expected_triangles);
    }
    // The colour is sent only when it changes; 25 above the minimum looks like 20, alpha 0.75.
    acn_sphere.level = 0;
    acn_sphere.min_crossings = 5;
    fixed_measure_value = 30;
    colours_sent = 0;
    build_acn_triangles();
    EXPECT_EQ(colours_sent, 1);
    EXPECT_EQ(last_alpha_sent, 0.75);
    const double hue_25 = acn_sphere.last_hue;
    fixed_measure_value = 25;
    build_acn_triangles();
    EXPECT_EQ(acn_sphere.last_hue, hue_25);
    fixed_measure_value = 3;  // below the minimum: clear
    build_acn_triangles();
    EXPECT_EQ(last_alpha_sent, 0.0);
}

// A stopped count (-1) ends the measuring of that build: every triangle is still delivered, clear,
// and no other direction is measured (each would take as long); the next build measures again.
int measure_calls = 0;
int stopping_measure(const Vec3&) { return measure_calls++ == 0 ? -1 : 7; }

TEST_F(SceneryTest, SphereStopsMeasuringAtAStoppedCount) {
    const CountedTriangles counted;
    acn_sphere.measure = stopping_measure;
    acn_sphere.time_limit = 60;
    acn_sphere.level = 1;
    acn_sphere.min_crossings = 0;
    triangle_vertices = 0;
    EXPECT_EQ(build_acn_triangles(), 1);
    EXPECT_EQ(triangle_vertices, 3 * 80);
    EXPECT_EQ(measure_calls, 1);
    EXPECT_EQ(last_alpha_sent, 0.0);
    build_acn_triangles();
    EXPECT_EQ(measure_calls, 81);
}

TEST_F(SceneryTest, SphereMeasuresTheKnot) {
    // A round planar loop seen from above shows no crossing (clear); a bent eight-bead loop with one
    // crossing seen along z is one above a minimum of 0 (alpha 0.25, hue one increment on).
    build_test_knot({{{{2, 0, 0}, {1.4, 1.4, 0}, {0, 2, 0}, {-1.4, 1.4, 0}, {-2, 0, 0}, {-1.4, -1.4, 0},
                       {0, -2, 0}, {1.4, -1.4, 0}}, true}});
    const CountedTriangles counted;
    const double a[3] = {0.05, 0, 0.999}, b[3] = {-0.03, 0.04, 0.999}, c[3] = {-0.03, -0.04, 0.999};
    acn_sphere.last_alpha = -1022.0;
    acn_sphere_triangle(a, b, c);
    EXPECT_EQ(last_alpha_sent, 0.0);
    // A bow tie: its two diagonals cross once, inside both edges, at different heights.
    build_test_knot({{{{2, 1, 0}, {2, -1, 0.3}, {-2, 1, 0.3}, {-2, -1, -0.3}}, true}});
    acn_sphere.last_alpha = -1022.0;
    acn_sphere_triangle(a, b, c);
    EXPECT_EQ(last_alpha_sent, 0.25);
    EXPECT_EQ(acn_sphere.last_hue, acn_sphere.hue_start + acn_sphere.hue_increment);
}

TEST_F(SceneryTest, SphereTimesOutWithAnEstimate) {
    const CountedTriangles counted;
    acn_sphere.measure = fixed_measure;
    acn_sphere.level = 9;
    acn_sphere.time_limit = 0.001;
    quietly([] { EXPECT_EQ(build_acn_triangles(), 0); });
    EXPECT_EQ(acn_sphere.timed_out, 1);
    EXPECT_LT(acn_sphere.triangles, acn_sphere.expected_triangles);
    EXPECT_GT(acn_sphere.estimate, 0.001);
}

}  // namespace
