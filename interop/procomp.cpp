// Owns the ProComp simulator's channels, slopes, offsets, mapping slots and panel sliders, and the
// PCmap and PCcom commands. Only channels A and B carry values (from the pointing device).
#include "interop/procomp.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "core/command.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/screen_size.h"
#include "ui/panel/panel_objects.h"
#include "ui/windows/windows.h"

// Turns a pointing device's position into eight channel values and drives cyl-rad, twist and
// hstart from them. Each call of procomp_map_channels fills the channels, applies a slope and an
// offset per channel, and writes the result for each target that has a channel in slot_channel.
// PCmap sets the screen scales and ties a channel to a target, while PCcom switches the simulator
// and relabels the panel. The sliders are given the addresses of the same static arrays that the
// mapping reads, so commands and panel work on one set of numbers.
int procomp_enabled = 0;
// Taken from the number after PCcom enable. It outlives a reset and is replaced only by the next
// enable.
static int procomp_disable_on_reset = 0;
static double channel_value[8], mapped_value[8];
static double procomp_slope[8] = {1, 1, 1, 1, 1, 1, 1, 1};
static double procomp_offset[8];
// Divisors for x and y. Until PCmap has run once they are -1, so channel A is -x and channel B is
// 1 + y in pixels.
static double scale_a = -1.0, scale_b = -1.0;
enum Target { kCyl, kTwist, kHstart, kTargetCount };
// Indexed by Target; holds the channel that drives it, or -1 for none. A target has one channel,
// but one channel may drive several targets.
static int slot_channel[kTargetCount] = {-1, -1, -1};
static double cylmin = 0.1, cylmax = 2.0, hstamin = 0.0, hstamax = 360.0;
static bool procomp_panel_added = false;
// Null until add_procomp_panel_objects has run; label_pair dereferences these pointers, so the
// panel must exist first.
static PanelObject* slider_pairs[4][2];  // slope and offset slider of four chosen channels

static void read_device_position(int* x, int* y) {
    *x = 0;
    *y = 0;
}

void print_device_position() {
    int x, y;
    read_device_position(&x, &y);
    print_format("%d %d\n", x, y);
}

// mapped = offset + slope * value; cyl and hstart then stretch mapped (0..1) over their range.
void procomp_map_channels() {
    // When disabled, the parameters keep the values they last had.
    if (!procomp_enabled) return;
    int x, y;
    read_device_position(&x, &y);
    // Channels C to H stay 0, so mapping one of them gives just its offset: offset 0.5 maps to 0.5
    // whatever the slope.
    for (double& v : channel_value) v = 0;
    channel_value[0] = x / scale_a;
    // The vertical axis is turned over: y = 0 gives 1 and y = scale_b gives 0.
    channel_value[1] = 1.0 - y / scale_b;
    for (int c = 0; c < 8; c++) mapped_value[c] = procomp_offset[c] + channel_value[c] * procomp_slope[c];
    if (slot_channel[kTwist] >= 0) params.twist = mapped_value[slot_channel[kTwist]];
    // Nothing is clamped. With the range 0.1 to 2.0, a mapped 0.5 gives 1.05, and 1.5 gives 2.95,
    // beyond cylmax.
    if (slot_channel[kCyl] >= 0) params.cyl_rad = mapped_value[slot_channel[kCyl]] * (cylmax - cylmin) + cylmin;
    if (slot_channel[kHstart] >= 0)
        params.hstart = mapped_value[slot_channel[kHstart]] * (hstamax - hstamin) + hstamin;
}

void procomp_reset_hook() {
    if (procomp_disable_on_reset) procomp_enabled = 0;
}

static void print_status_line() {
    print_text("ProComp simulator is ");
    print_text(procomp_enabled ? "enabled." : "disabled.");
    // The command that turns it off is PCcom disable (there is no ProComp command).
    print_text(procomp_disable_on_reset ? "  Use command `reset' to disable.\n"
                                        : "  Use command `PCcom disable' to disable.\n");
}

static void procomp_button_pressed(int) { print_status_line(); }

static char channel_letter(int c) { return static_cast<char>('A' + c); }

// A letter A to H in either case, or a digit 0 to 7; -1 otherwise.
static int channel_index(const char* word) {
    // Only the first character of a letter word is checked, so "Abc" gives 0, while a digit must
    // stand alone: "3" gives 3 and "31" gives -1.
    char c = word[0];
    if (c >= 'A' && c <= 'H') return c - 'A';
    if (c >= 'a' && c <= 'h') return c - 'a';
    if (c >= '0' && c <= '7' && word[1] == 0) return c - '0';
    return -1;
}

static void report_bad_channel(const char* word) {
    char c = word[0];
    // The number shown continues the same scale past its end: k is reported as 10 and 9 as 9.
    int index = std::isalpha(static_cast<unsigned char>(c)) ? std::toupper(static_cast<unsigned char>(c)) - 'A' : c - '0';
    report_format("!Bad value of %c (%d) for channel number (use A-H, a-h, or 0-7).", c, index);
}

// Points pair k at channel c's slope and offset, so moving the sliders then edits that channel.
// The caller refreshes the panel afterwards.
static void label_pair(int k, int c) {
    char m_label[8], b_label[8];
    std::snprintf(m_label, sizeof m_label, " %c%c", 'm', channel_letter(c));
    std::snprintf(b_label, sizeof b_label, " %c%c", 'b', channel_letter(c));
    set_slider_label(slider_pairs[k][0], m_label);
    set_slider_label(slider_pairs[k][1], b_label);
    slider_pairs[k][0]->slider()->value = &procomp_slope[c];
    slider_pairs[k][1]->slider()->value = &procomp_offset[c];
    std::printf("%s %s\n", m_label, b_label);
}

void add_procomp_panel_objects() {
    if (procomp_panel_added) return;
    procomp_panel_added = true;
    print_text("\n\nAdding ProComp control panel objects.\n");
    const int page = 0x20000, flags = 130;
    // Rows go down in steps of 12: pair 0 sits at 260 and 248, pair 3 at 188 and 176, and the four
    // range sliders follow from 164 to 128.
    for (int k = 0; k < 4; k++) {
        char m_label[8], b_label[8];
        std::snprintf(m_label, sizeof m_label, " %c%c", 'm', channel_letter(k));
        std::snprintf(b_label, sizeof b_label, " %c%c", 'b', channel_letter(k));
        slider_pairs[k][0] = create_slider(flags, &procomp_slope[k], nullptr, m_label, nullptr, page, 4, 260 - 24 * k,
                                           10, 152, -5, 5);
        slider_pairs[k][1] = create_slider(flags, &procomp_offset[k], nullptr, b_label, nullptr, page, 4,
                                           248 - 24 * k, 10, 152, -4, 4);
    }
    create_slider(flags, &cylmin, nullptr, " cylmin", nullptr, page, 4, 164, 10, 152, -3, 5);
    create_slider(flags, &cylmax, nullptr, " cylmax", nullptr, page, 4, 152, 10, 152, -3, 5);
    create_slider(flags, &hstamin, nullptr, " hstamin", nullptr, page, 4, 140, 10, 152, -360, 360);
    create_slider(flags, &hstamax, nullptr, " hstamax", nullptr, page, 4, 128, 10, 152, -360, 360);
    create_button(&procomp_enabled, procomp_button_pressed, 0, "disable", "enable", 65280, 255, page, 4, 116, 22, 10);
}

static int pcmap_command(char argv[][kWordSize], int*, double* doubles, unsigned char*, int argc) {
    // Done even for a plain listing, so running PCmap also picks up a changed screen size. The -1
    // makes the last pixel read exactly 1: a width of 1920 gives 1919.
    scale_a = screen_width(0) - 1;
    scale_b = screen_height(0) - 1;
    if (argc == 0) {
        if (int c = slot_channel[kCyl]; c >= 0)
            print_format("cyl <-- (%f * channel%c + (%f)) * (%f - %f) + (%f)\n", procomp_slope[c], channel_letter(c),
                         procomp_offset[c], cylmax, cylmin, cylmin);
        if (int c = slot_channel[kTwist]; c >= 0)
            print_format("twist <-- %f * channel%c + (%f)\n", procomp_slope[c], channel_letter(c), procomp_offset[c]);
        if (int c = slot_channel[kHstart]; c >= 0)
            print_format("hstart <-- (%f * channel%c + (%f)) * (%f - %f) + (%f)\n", procomp_slope[c],
                         channel_letter(c), procomp_offset[c], hstamax, hstamin, hstamin);
        print_status_line();
        return 1;
    }
    int c = channel_index(argv[1]);
    if (c < 0) {
        report_bad_channel(argv[1]);
        return 1;
    }
    // A mapping needs four words: channel, target, slope and offset. Anything shorter, even "A
    // cyl", removes the channel from all its targets.
    if (argc <= 3) {
        print_format("Channel%c unmapped.\n", channel_letter(c));
        for (int& s : slot_channel)
            if (s == c) s = -1;
        return 1;
    }
    const char* target = argv[2];
    int t = match_abbrev(target, "cyl") ? kCyl : match_abbrev(target, "twist") ? kTwist
                                                 : match_abbrev(target, "hstart") ? kHstart : -1;
    if (t < 0) {
        report_formatted_string("!Unrecognized option: `%s' (choose one of `cyl', `twist', `hstart').", target);
        return 1;
    }
    slot_channel[t] = c;
    // The number arrays start at 0 where argv starts at 1, so doubles[2] belongs to argv[3]. Slope
    // and offset belong to the channel, so mapping it to a second target also changes the first.
    procomp_slope[c] = doubles[2];
    procomp_offset[c] = doubles[3];
    refresh_panel_sliders();
    return 1;
}

static void print_channel_values() {
    print_format("A = %f, B = %f, C = %f, D = %f, ", channel_value[0], channel_value[1], channel_value[2],
                 channel_value[3]);
    print_format("E = %f, F = %f, G = %f, H = %f\n", channel_value[4], channel_value[5], channel_value[6],
                 channel_value[7]);
    print_status_line();
}

static int pccom_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    if (argc >= 1) {
        const char* word = argv[1];
        if (match_abbrev(word, "enable")) {
            procomp_enabled = 1;
            // The number counts only when exactly one word follows enable and it isn't text;
            // otherwise the flag is cleared.
            procomp_disable_on_reset = (argc == 2 && types[1] != ARG_TEXT) ? ints[1] : 0;
        } else if (match_abbrev(word, "disable")) {
            procomp_enabled = 0;
        } else if (match_abbrev(word, "channels")) {
            if (argc != 5) {
                report_message("!Needs four arguments.");
                return 1;
            }
            // Must come before the loop, because label_pair needs the sliders.
            add_procomp_panel_objects();
            for (int k = 0; k < 4; k++) {
                int c = channel_index(argv[k + 2]);
                // Stricter than channel_index, which would also take "3" or "Abc". A bad word
                // skips its own pair only.
                if (c < 0 || !std::isalpha(static_cast<unsigned char>(argv[k + 2][0])) || argv[k + 2][1] != 0) {
                    report_formatted_string("!channel `%s' is not a letter A to H, left unchanged", argv[k + 2]);
                    continue;
                }
                label_pair(k, c);
            }
            refresh_panel_sliders();
        } else {
            report_message("!Unknown option, choose one of (enable, disable, channels), or no arguments.");
            return 1;
        }
    }
    // The values are those of the last mapping, since this command doesn't read the device.
    print_channel_values();
    return 1;
}

void register_procomp_commands() {
    register_command("PCmap", pcmap_command);
    register_command("PCcom", pccom_command);
}
