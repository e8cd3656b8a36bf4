// The dirt check: a snapshot of the drawing-relevant values, compared before redraw decisions; a
// difference raises `dirty` and refreshes the whole snapshot. It never clears `dirty`.
#include <cstring>

#include "core/output.h"
#include "core/parameters.h"
#include "fourd/fourd.h"
#include "model/draw_mode.h"
#include "render/scene/draw_hooks.h"
#include "render/scene/render_services.h"
#include "render/overlays/scene_extras.h"

namespace {

// Bits of the drawing mode and of the shown specials that make a value matter.
constexpr unsigned kModeSmoothTubes = 1u << 0, kModeBeads = 1u << 4, kModeForces = 1u << 6;
// Tested against show_flags, not the mode: bit 6 is 64 in both words, but stands for forces in one
// and the flashpoint in the other.
constexpr unsigned kShowFlashpoint = 1u << 6;

struct DirtSnapshot {
    double trx, try_, vscale, twist, hstart, hincr, saturation, value, vcphi, cluster_radius, vcA, sradius, cradius,
        grsize, broff, flashpoint, fscale, ascale, bradius;
    unsigned int background, show_flags, mode;
    int fourd_projection, fourd_display, p4dsm, grmode, vcn, scmode, ccmode, nsegments, grmajor, grminor, ncurve;
    bool filled;
};

// Static storage starts it zeroed, so `filled` is false and the first check reports dirt whatever
// the parameters hold.
DirtSnapshot snapshot;

// A further value that the drawing depends on needs three edits: a field in the struct, its copy
// here and its comparison in differs(). Without the last, a change to it goes unnoticed.
DirtSnapshot take_snapshot() {
    const Parameters& p = params;
    DirtSnapshot s;
    std::memset(&s, 0, sizeof s);
    s.trx = p.trx;
    s.try_ = p.try_;
    s.vscale = p.vscale;
    s.background = p.background;
    s.twist = p.twist;
    s.hstart = p.hstart;
    s.hincr = p.hincr;
    s.fourd_projection = fourd_projection_mode();
    s.fourd_display = fourd_display_setting();
    s.p4dsm = p.p4dsm;
    s.saturation = p.saturation;
    s.value = p.value;
    s.show_flags = show_flags;
    s.grmode = p.grmode;
    s.vcn = p.vcn;
    s.vcphi = p.vcphi;
    s.scmode = p.scmode;
    s.ccmode = p.ccmode;
    s.cluster_radius = p.cluster_radius;
    s.vcA = p.vcA;
    s.mode = static_cast<unsigned>(knot_drawing_mode);
    s.nsegments = p.nsegments;
    s.sradius = p.sradius;
    s.cradius = p.cradius;
    s.grmajor = p.grmajor;
    s.grminor = p.grminor;
    s.grsize = p.grsize;
    s.broff = p.broff;
    s.ncurve = p.ncurve;
    s.flashpoint = p.flashpoint;
    s.fscale = p.fscale;
    s.ascale = p.ascale;
    s.bradius = p.bradius;
    s.filled = true;
    return s;
}

// The conditional fields count only where the snapshot's drawing uses them.
bool differs(const DirtSnapshot& a, const DirtSnapshot& now) {
    if (!a.filled) return true;
    // The comparison is exact, without a tolerance, so even a tiny change of a factor counts.
    if (a.trx != now.trx || a.try_ != now.try_ || a.vscale != now.vscale || a.background != now.background ||
        a.twist != now.twist || a.hstart != now.hstart || a.hincr != now.hincr ||
        a.fourd_projection != now.fourd_projection || a.fourd_display != now.fourd_display || a.p4dsm != now.p4dsm ||
        a.saturation != now.saturation || a.value != now.value || a.show_flags != now.show_flags ||
        a.grmode != now.grmode || a.vcn != now.vcn || a.vcphi != now.vcphi || a.scmode != now.scmode ||
        a.ccmode != now.ccmode || a.cluster_radius != now.cluster_radius || a.vcA != now.vcA || a.mode != now.mode ||
        a.nsegments != now.nsegments || a.sradius != now.sradius || a.cradius != now.cradius ||
        a.grmajor != now.grmajor || a.grminor != now.grminor || a.grsize != now.grsize)
        return true;
    // This condition is read live; unlike the mode bits below, it has no field in the snapshot.
    if (broken_method_active && a.broff != now.broff) return true;
    // Reaching this line means that both modes are equal, and both show_flags too, so testing the
    // old copy's bits gives the same answer as testing the new one's.
    if ((a.mode & kModeSmoothTubes) && a.ncurve != now.ncurve) return true;
    if ((a.show_flags & kShowFlashpoint) && a.flashpoint != now.flashpoint) return true;
    if ((a.mode & kModeForces) && (a.fscale != now.fscale || a.ascale != now.ascale)) return true;
    if ((a.mode & kModeBeads) && a.bradius != now.bradius) return true;
    return false;
}

}  // namespace

void check_for_dirt() {
    DirtSnapshot now = take_snapshot();
    if (differs(snapshot, now)) {
        params.dirty = 1;
        if (params.Debug > 3) print_text("check_for_dirt () finds dirt.\n");
        // Without a difference the old copy stays. With bit 0 of the mode clear, ncurve going from
        // 10 to 20 is ignored and 10 stays stored; setting the bit later is itself a mode change,
        // and the copy then takes in the 20.
        snapshot = now;
    }
}

// The answer is also nonzero when a command has set params.dirty itself, since nothing here lowers
// the flag.
int drawing_is_dirty() {
    check_for_dirt();
    return params.dirty;
}
