// Owns the notification manager: one connection to the D-Bus session bus carrying our own signal
// (name, dictionary of keys), the notify command, and the running of received command lines,
// which act only while listening, never from ourselves, and always under a knot file's limits.
#include "interop/notify.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/input_watch.h"
#include "core/output.h"
#include "core/parameters.h"
#include "core/platform/platform.h"
#include "core/runtime.h"
#include "model/draw_mode.h"
#include "model/knot_arrays.h"
#include "model/view_matrix.h"
#include "interop/remote_lines.h"
#include "render/overlays/scene_extras.h"
#include "ui/windows/input_watch_timer.h"
#include "ui/windows/windows.h"

#ifdef QX_HAVE_SD_BUS
#include <systemd/sd-bus.h>

#include "core/platform/runtime_library.h"

// libsystemd (with its compressors and crypto) is opened by the first notify that needs the bus.
#define SD_BUS_FUNCTIONS(X)                                                                           \
    X(sd_bus_add_match) X(sd_bus_flush) X(sd_bus_flush_close_unref) X(sd_bus_get_fd)                  \
    X(sd_bus_message_append) X(sd_bus_message_close_container) X(sd_bus_message_enter_container)     \
    X(sd_bus_message_exit_container) X(sd_bus_message_new_signal) X(sd_bus_message_open_container)   \
    X(sd_bus_message_peek_type) X(sd_bus_message_read) X(sd_bus_message_read_strv)                    \
    X(sd_bus_message_skip) X(sd_bus_message_unref) X(sd_bus_open_user) X(sd_bus_process)             \
    X(sd_bus_send) X(sd_bus_slot_unref) X(sd_bus_unref)
// Calls to the library below go through `sdbus`. create_manager asks sdbus_loaded() before its
// first call, and the other callers run only once the manager holds a bus.
QX_RUNTIME_API(sdbus, SD_BUS_FUNCTIONS, "libsystemd.so.0", "the notification bus")
#endif

// The bus form of a distributed notification: signal Notification(s name, a{sv} info) on our own
// path and interface; values are strings, 32-bit integers or string arrays.
static const char* const kBusPath = "/org/quixoran/Notify";
// Interface and member are written into outgoing signals and also into the match rule of
// create_manager, so the two sides must change together. The path is sent but is not part of that
// rule.
static const char* const kBusInterface = "org.quixoran.Notify";
static const char* const kBusMember = "Notification";
static constexpr size_t kBuffSize = 335;  // received commands of at most 334 characters run
static constexpr int kNotifyLinesPerSecond = 500;  // as for OSC: more in one second are dropped, with one notice
// One counter for all senders together: two peers sending 300 lines each in the same second share
// the 500.
static LineRate notify_rate{"notification", kNotifyLinesPerSecond};

// Gates only the running of received commands; sending works without it. It outlives the manager,
// so a manager made later starts with the same setting.
static int notify_listening = 0;
static int notify_verbose = 0;
// Kept outside the manager because the manager can be dropped and made again: create_manager
// copies them into each new one that gets a bus. A name given by `notify name` lives only in the
// manager and goes with it.
static std::string notify_own_name, notify_other_name;
static bool names_stored = false;

// One dictionary value. `kind` tells which member counts: text for 's', number for 'i', list for
// 'a'. read_info also sets '?' for a type it skipped, and then no member holds anything.
struct NotifyValue {
    std::string text;
    int number = 0;
    std::vector<std::string> list;
    int dropped = 0;  // list entries beyond what one second may run, not kept
    char kind = 's';  // 's', 'i' or 'a'
};
// The dictionary in the order it was built or read. Duplicate keys are kept, and find returns the
// first; its pointer leads into `entries` and is good only while that vector is unchanged.
struct NotifyInfo {
    std::vector<std::pair<std::string, NotifyValue>> entries;
    const NotifyValue* find(const char* key) const {
        for (const auto& e : entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
};
// has_info is false when reading the dictionary failed. `info` may then still hold the entries
// read before the failure, so run_received tests the flag first.
struct ReceivedNotification {
    std::string name;
    bool has_info;
    NotifyInfo info;
};

// Made by the first notify command and freed by drop_manager, which also releases the bus and its
// match slot. It can exist with a null bus when connecting failed, so code that needs the bus asks
// bus_open rather than testing the pointer alone.
struct NotificationManager {
#ifdef QX_HAVE_SD_BUS
    sd_bus* bus = nullptr;
    sd_bus_slot* match = nullptr;
#endif
    int pid = 0;
    std::string my_name;
    std::string other_name;  // empty unless set
    std::vector<ReceivedNotification> queue;
};
static NotificationManager* notify_manager = nullptr;

static bool bus_open() {
#ifdef QX_HAVE_SD_BUS
    return notify_manager && notify_manager->bus;
#else
    return false;
#endif
}

// Only stores the names, null as empty. A manager that already exists keeps its name; the next one
// made with a working bus takes these.
void setNotifyNames(const char* own, const char* other) {
    print_format("\nsetNotifyNames: >%s< >%s<\n", own ? own : "", other ? other : "");
    notify_own_name = own ? own : "";
    notify_other_name = other ? other : "";
    names_stored = true;
}

#ifdef QX_HAVE_SD_BUS
// Walks the a{sv} array and appends each entry to `info`. Every container entered must be left
// again in reverse order, or the next read starts at the wrong place. A negative result means
// failure; entering an entry gives 0 at the end of the array, which ends the loop normally.
static int read_info(sd_bus_message* m, NotifyInfo* info) {
    int r = sdbus.sd_bus_message_enter_container(m, 'a', "{sv}");
    if (r < 0) return r;
    while ((r = sdbus.sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        const char* key = nullptr;
        if (sdbus.sd_bus_message_read(m, "s", &key) < 0) return -1;
        const char* contents = nullptr;
        char type = 0;
        // Peeking gives the variant's inner signature, such as "as", without consuming it. That
        // signature is needed both to enter the variant and to choose the branch below.
        if (sdbus.sd_bus_message_peek_type(m, &type, &contents) < 0 || type != 'v' || !contents) return -1;
        NotifyValue v;
        if (sdbus.sd_bus_message_enter_container(m, 'v', contents) < 0) return -1;
        if (!std::strcmp(contents, "s")) {
            const char* s = nullptr;
            if (sdbus.sd_bus_message_read(m, "s", &s) < 0) return -1;
            v.text = s ? s : "";
        } else if (!std::strcmp(contents, "i")) {
            if (sdbus.sd_bus_message_read(m, "i", &v.number) < 0) return -1;
            v.kind = 'i';
        } else if (!std::strcmp(contents, "as")) {
            char** strv = nullptr;
            if (sdbus.sd_bus_message_read_strv(m, &strv) < 0) return -1;
            // More than a second's lines would be dropped when they run: they are not kept meanwhile.
            for (char** p = strv; p && *p; p++) {
                // With 700 strings in the array, 500 are kept and `dropped` becomes 200, which
                // run_received later adds to the rate's own count.
                if (v.list.size() < static_cast<size_t>(kNotifyLinesPerSecond)) v.list.emplace_back(*p);
                else v.dropped++;
                // read_strv hands over ownership of the array and of each string, so the strings
                // not kept must be freed here as well.
                free(*p);
            }
            free(strv);
            v.kind = 'a';
        } else {
            // An unknown type is still consumed, because sd-bus refuses to leave a container that
            // has unread contents. One odd value thus does not spoil the rest of the dictionary.
            if (sdbus.sd_bus_message_skip(m, contents) < 0) return -1;
            v.kind = '?';
        }
        if (sdbus.sd_bus_message_exit_container(m) < 0) return -1;  // the variant
        if (sdbus.sd_bus_message_exit_container(m) < 0) return -1;  // the entry
        info->entries.emplace_back(key ? key : "", v);
    }
    if (r < 0) return r;
    return sdbus.sd_bus_message_exit_container(m);
}

// Queued, not run here: a command may drop the manager, which must not happen inside the bus's
// own dispatch.
static int on_bus_signal(sd_bus_message* m, void*, sd_bus_error*) {
    // The callback gets no user data and works on the global manager. It returns 0 on each path,
    // so a message that can't be read is passed over without counting as a bus error.
    if (!notify_manager) return 0;
    const char* name = nullptr;
    if (sdbus.sd_bus_message_read(m, "s", &name) < 0 || !name) return 0;
    ReceivedNotification n;
    n.name = name;
    n.has_info = read_info(m, &n.info) >= 0;
    // Only the two names we observe: the common one, and our own when start-up named us.
    bool observed = n.name == "QuixoranNotification" ||
                    (names_stored && !notify_manager->my_name.empty() && n.name == notify_manager->my_name);
    // Other names are dropped here and never reach the queue. An empty own name matches nothing,
    // so a start-up name given as null does not make unnamed signals count as ours.
    if (observed) notify_manager->queue.push_back(std::move(n));
    return 0;
}

// Adds one key with a string value. Appending with "v" takes the inner type and then the value, so
// the variant needs no open and close of its own.
static void append_string_entry(sd_bus_message* m, const char* key, const std::string& value) {
    sdbus.sd_bus_message_open_container(m, 'e', "sv");
    sdbus.sd_bus_message_append(m, "s", key);
    sdbus.sd_bus_message_append(m, "v", "s", value.c_str());
    sdbus.sd_bus_message_close_container(m);
}
#endif

// Posts a notification at once; false without a bus.
static bool post_notification(const char* name, const NotifyInfo& info) {
#ifdef QX_HAVE_SD_BUS
    if (!bus_open()) return false;
    sd_bus* bus = notify_manager->bus;
    sd_bus_message* m = nullptr;
    if (sdbus.sd_bus_message_new_signal(bus, &m, kBusPath, kBusInterface, kBusMember) < 0) return false;
    sdbus.sd_bus_message_append(m, "s", name);
    sdbus.sd_bus_message_open_container(m, 'a', "{sv}");
    for (const auto& e : info.entries) {
        if (e.second.kind == 'i') {
            sdbus.sd_bus_message_open_container(m, 'e', "sv");
            sdbus.sd_bus_message_append(m, "s", e.first.c_str());
            sdbus.sd_bus_message_append(m, "v", "i", e.second.number);
            sdbus.sd_bus_message_close_container(m);
        } else if (e.second.kind == 'a') {
            sdbus.sd_bus_message_open_container(m, 'e', "sv");
            sdbus.sd_bus_message_append(m, "s", e.first.c_str());
            sdbus.sd_bus_message_open_container(m, 'v', "as");
            // The length of the list is known only at run time, so variant and array are opened by
            // hand and each string is appended on its own. The three closes below end the array,
            // the variant and the entry, in that order.
            sdbus.sd_bus_message_open_container(m, 'a', "s");
            for (const std::string& s : e.second.list) sdbus.sd_bus_message_append(m, "s", s.c_str());
            sdbus.sd_bus_message_close_container(m);
            sdbus.sd_bus_message_close_container(m);
            sdbus.sd_bus_message_close_container(m);
        } else {
            append_string_entry(m, e.first.c_str(), e.second.text);
        }
    }
    sdbus.sd_bus_message_close_container(m);
    // No cookie is asked for, since a signal gets no reply. Our reference is released whether or
    // not the send worked.
    int r = sdbus.sd_bus_send(bus, m, nullptr);
    sdbus.sd_bus_message_unref(m);
    if (r < 0) return false;
    // Pushes the message out now; otherwise it could wait in the connection's buffer until the bus
    // is next processed.
    sdbus.sd_bus_flush(bus);
    return true;
#else
    (void)name;
    (void)info;
    return false;
#endif
}

static NotifyValue string_value(const std::string& s) {
    NotifyValue v;
    v.text = s;
    return v;
}

// Needs a manager, whose name and process id it reads. Two closing lines follow the given commands
// in every broadcast. A null recipient leaves the Recipient key out, which receivers take as meant
// for everyone.
static void broadcast_commands(std::vector<std::string> commands, const char* recipient) {
    commands.emplace_back("display t");
    commands.emplace_back("echo -f");
    if (notify_verbose) print_format("%s broadcasting...\n", notify_manager->my_name.c_str());
    NotifyInfo info;
    NotifyValue pid;
    pid.kind = 'i';
    pid.number = notify_manager->pid;
    info.entries.emplace_back("PID", pid);
    NotifyValue list;
    list.kind = 'a';
    list.list = std::move(commands);
    info.entries.emplace_back("Commands", list);
    info.entries.emplace_back("Sender", string_value(notify_manager->my_name));
    if (recipient) info.entries.emplace_back("Recipient", string_value(recipient));
    if (params.verbose >= 3) {
        std::printf("sending using %s\n", "QuixoranNotification");
        std::fflush(stdout);
    }
    if (!post_notification("QuixoranNotification", info)) report_message("!there is no notification center!");
}

// Splits at each `;` and sends the pieces as one broadcast, in order. Pieces are not trimmed and
// empty ones stay: "a;b;" gives "a", "b" and "".
static void send_command(const std::string& text, const char* recipient) {
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        size_t semi = text.find(';', start);
        pieces.push_back(text.substr(start, semi == std::string::npos ? std::string::npos : semi - start));
        if (semi == std::string::npos) break;
        start = semi + 1;
    }
    broadcast_commands(pieces, recipient);
}

// The view of this instance, as the lines that give another instance the same view.
static void send_view_info() {
    std::vector<std::string> c;
    // The lines are ordinary commands and assignments that the receiver runs one by one. Values
    // written with %f carry six decimals, so 0.0123456789 arrives as 0.012346.
    c.push_back("mode " + mode_letters_of(knot_drawing_mode));
    c.push_back(format_to_string("cradius = %f", params.cradius));
    c.push_back(format_to_string("sradius = %f", params.sradius));
    c.push_back(format_to_string("bradius = %f", params.bradius));
    c.push_back(format_to_string("vscale = %f", params.vscale));
    c.push_back(format_to_string("show set %d\n", static_cast<int>(show_flags)));
    c.push_back(format_to_string("ccmode = %d\n", params.ccmode));
    c.push_back(format_to_string("ncur = %d\n", params.ncurve));
    c.push_back(format_to_string("nseg = %d\n", params.nsegments));
    c.push_back(format_to_string("hstart = %f\n", params.hstart));
    c.push_back(format_to_string("hincr = %f\n", params.hincr));
    // Column-major: row r of the rotation is m[r], m[4 + r], m[8 + r].
    const double* m = view_matrix.m;
    // Two rows are enough to describe a rotation: the third is the cross product of the first two.
    c.push_back(format_to_string("viewmatrix %f %f %f %f %f %f\n", m[0], m[4], m[8], m[1], m[5], m[9]));
    c.push_back("panel draw");
    broadcast_commands(c, nullptr);
}

static void broadcast_state_to_other(const char* state) {
    // Having no partner is a normal state, so nothing is reported. A missing bus is reported only
    // when there is someone to tell.
    if (notify_manager->other_name.empty()) return;
    if (!bus_open()) {
        report_message("!there is no notification center!");
        return;
    }
    if (notify_verbose) print_format("state is `%s'\n", state);
    record_window_geometry();
    const WindowRecord& w = window_table[0];
    NotifyInfo info;
    info.entries.emplace_back("STATE", string_value(state));
    info.entries.emplace_back("NBEADS", string_value(format_to_string("%d", knot.bead_count)));
    // The centre of the first window: at x 100, y 50 with size 800 by 600 this sends "500,350".
    info.entries.emplace_back("CLICKAT", string_value(format_to_string("%.0f,%.0f", w.x + w.width / 2.0,
                                                                        w.y + w.height / 2.0)));
    // Posted under the partner's name instead of the common one, so among instances of this
    // program only one that currently bears that name queues it.
    post_notification(notify_manager->other_name.c_str(), info);
}

// Filters before running: listening, a readable dictionary, a sender other than us, and a
// recipient that is us or absent. Only then are the commands taken, each with its own checks.
static void run_received(const ReceivedNotification& n) {
    if (!notify_listening || !notify_manager) return;
    if (!n.has_info) {
        report_message("!info is nil!\n");
        return;
    }
    const std::string me = notify_manager->my_name;
    if (const NotifyValue* sender = n.info.find("Sender")) {
        if (notify_verbose) print_format("\ngot stuff from %s", sender->text.c_str());
        // The bus also delivers our own signals to us, and without this test a broadcast would run
        // here too. The comparison is by name, so two instances with the same name ignore each
        // other.
        if (sender->text == me) {
            if (notify_verbose) print_text(", which is me, ignoring...\n");
            return;
        }
        if (notify_verbose) print_text(", not me\n");
    }
    if (const NotifyValue* recipient = n.info.find("Recipient")) {
        if (recipient->text != me) {
            if (notify_verbose) print_format("message intended for %s, so ignoring...\n", recipient->text.c_str());
            return;
        }
    } else if (notify_verbose) {
        print_text("no intended recipient found\n");
    }
    const NotifyValue* commands = n.info.find("Commands");
    if (!commands || commands->kind != 'a') {
        report_message("!couldn't find object for key `Commands'\n");
        return;
    }
    // Entries cut while reading are counted with those the rate refuses, so that one notice covers
    // both.
    notify_rate.dropped += commands->dropped;
    for (const std::string& command : commands->list) {
        // Tested before each command, because the one just run may have been a `notify listen
        // off`, which clears the flag and deletes the manager.
        if (!notify_manager || !notify_listening) return;  // a command stopped listening
        if (command == "@CWD") {
            // Where the user works is not a peer's business: the folder is sent only when asked here.
            report_message("!closed world: `@CWD' is not allowed here");
            continue;
        }
        // Cutting a command could turn it into another one: a command that does not fit is refused.
        if (command.size() >= kBuffSize) {
            report_format("!received command of %d characters is too long, not run", static_cast<int>(command.size()));
            continue;
        }
        // Comes after the checks above, so refused commands use up none of the second's allowance.
        // The loop goes on after a refusal, so every further line is counted as well.
        if (!line_rate_allows(&notify_rate)) continue;
        // Shown as text: a line composed around it would run its `;' pieces, `>' file and
        // assignments as the user's own.
        if (params.verbose >= 2) print_format(">>>%s<<<\n", command.c_str());
        run_remote_line(command.c_str());
    }
    report_dropped_lines(&notify_rate);
}

static void drop_manager();

// The watch's reader: lets the bus read and dispatch, then runs what arrived.
static void service_bus() {
#ifdef QX_HAVE_SD_BUS
    if (!bus_open()) return;
    // One message at a time, its lines run before the next is read: a sender faster than the lines
    // run leaves its messages with the bus, not in our queue.
    for (int i = 0; i < 1000; i++) {
        // A positive result means something was processed and more may wait, 0 that nothing is
        // left. The limit of 1000 rounds hands control back to the program even when messages keep
        // coming.
        int r = sdbus.sd_bus_process(notify_manager->bus, nullptr);
        if (r < 0) {
            report_message("!lost the notification bus");
            drop_manager();
            return;
        }
        std::vector<ReceivedNotification> arrived;
        // The batch is moved into a local vector because a command may delete the manager, and its
        // queue with it, while the loop below is still going through the batch.
        arrived.swap(notify_manager->queue);
        for (const ReceivedNotification& n : arrived) {
            if (!notify_manager) return;
            run_received(n);
        }
        if (r == 0 || !notify_manager) break;
    }
#endif
}

// Connects in steps and stores the bus in the manager only after the match is in place, so
// bus_open is true only for a connection that can also receive. When a step fails the manager
// stays without a bus, and later notify commands do not try again until it has been dropped.
static void create_manager() {
    notify_manager = new NotificationManager;
    notify_manager->pid = platform_process_id();
    // The default name comes from the process id, so process 1234 is called "QX1234" and instances
    // on one machine differ.
    notify_manager->my_name = format_to_string("QX%d", notify_manager->pid);
#ifdef QX_HAVE_SD_BUS
    sd_bus* bus = nullptr;
    if (!sdbus_loaded()) return;
    if (sdbus.sd_bus_open_user(&bus) < 0 || !bus) {
        report_message("!couldn't get default notification center!!");
        return;
    }
    std::string rule = std::string("type='signal',interface='") + kBusInterface + "',member='" + kBusMember + "'";
    if (sdbus.sd_bus_add_match(bus, &notify_manager->match, rule.c_str(), on_bus_signal, nullptr) < 0) {
        sdbus.sd_bus_unref(bus);
        report_message("!couldn't get default notification center!!");
        return;
    }
    notify_manager->bus = bus;
    // service_bus runs when this descriptor has input. drop_manager removes the watch by the same
    // descriptor.
    add_input_watch(sdbus.sd_bus_get_fd(bus), service_bus);
    start_input_watch_timer();
#else
    report_message("!couldn't get default notification center!!");
#endif
    // The system log's line; standard error stands in for it.
    if (notify_verbose) std::fprintf(stderr, "init: myName is %s\n", notify_manager->my_name.c_str());
    // The start-up names take effect only with an open bus; otherwise the default name stays.
    if (names_stored && bus_open()) {
        print_text("Here we go...\n");
        notify_manager->my_name = notify_own_name;
        notify_manager->other_name = notify_other_name;
        print_format("%s listening to %s\n", notify_own_name.c_str(), notify_other_name.c_str());
    }
}

static void drop_manager() {
    if (!notify_manager) return;
#ifdef QX_HAVE_SD_BUS
    if (notify_manager->bus) {
        // The order matters: the descriptor must be fetched while the bus is still open, and the
        // slot is released before the connection it belongs to. Flushing on close lets messages
        // already queued go out.
        remove_input_watch(sdbus.sd_bus_get_fd(notify_manager->bus));
        sdbus.sd_bus_slot_unref(notify_manager->match);
        sdbus.sd_bus_flush_close_unref(notify_manager->bus);
    }
#endif
    delete notify_manager;
    notify_manager = nullptr;
}

static void print_notify_usage() {
    print_text("usage: notify RECIPIENT COMMAND\n");
    print_text("       notify all COMMAND\n");
    print_text("       where COMMAND can be several words\n");
    print_text("       use `all' to notify all listeners\n");
}

// Sends the whole file as one broadcast. Unlike send_command it does not split at `;`, so a line
// arrives as it was written.
static void send_file(const char* name) {
    FILE* f = nullptr;
    if (!open_file_on_search_path(name, "r", &f)) return;
    std::vector<std::string> lines;
    char buff[kBuffSize];
    while (read_whole_line(f, buff, 333) >= 0) {
        // Cuts at the first carriage return or newline, so files with either kind of line ending
        // work. Without one, the terminator is just written over itself.
        buff[std::strcspn(buff, "\r\n")] = 0;
        if (!buff[0]) continue;  // a refused line is sent as nothing
        lines.emplace_back(buff);
    }
    std::fclose(f);
    // An empty file still sends the two closing lines. A receiver keeps 500 entries of a list: 600
    // lines make 602, so the last 102 are not run.
    broadcast_commands(lines, nullptr);
}

// ints and types are indexed one lower than argv: the word argv[2] has its type in types[1] and
// its number in ints[1].
static int notify_command(char argv[][kWordSize], int* ints, double*, unsigned char* types, int argc) {
    // Every form of the command makes the manager first, so the branches below may use it without
    // a test.
    if (!notify_manager) create_manager();
    const char* word = argument_word(argv, 1, argc);
    if (argc >= 1 && !std::strcmp(word, "listen")) {
        // A number turns listening on unless it is 0; of words, only `on` does, and anything else
        // turns it off. Without an argument the setting stays and is just printed.
        if (argc >= 2) notify_listening = (types[1] == ARG_INT || types[1] == ARG_REAL) ? ints[1] != 0
                                                                                            : !std::strcmp(argv[2], "on");
        if (notify_listening) {
            print_text("listening for notifications\n");
        } else {
            print_text("not ");
            print_text("listening for notifications\n");
            // Not listening also means giving up the connection, together with a name set by
            // `notify name`. The next notify command connects afresh.
            drop_manager();
        }
    } else if (argc >= 1 && !std::strcmp(word, "view")) {
        send_view_info();
    } else if (argc >= 2 && !std::strcmp(word, "state")) {
        broadcast_state_to_other(argv[2]);
    } else if (argc >= 1 && !std::strcmp(word, "file")) {
        // A received line must not make us send the user's files to every listener.
        if (argc != 2) print_text("usage: notify file FILENAME\n");
        else if (file_command_mode) report_message("!notify file is not allowed in secure mode");
        else send_file(argv[2]);
    } else if (argc >= 1 && !std::strcmp(word, "name")) {
        if (argc == 2) notify_manager->my_name = argv[2];
        print_format("name set to %s\n", notify_manager->my_name.c_str());
    } else if (argc >= 1 && !std::strcmp(word, "verbose")) {
        notify_verbose = !notify_verbose;
        print_text(notify_verbose ? "on\n" : "off\n");
    } else if (argc >= 2) {
        std::string text;
        // The words are joined again with single spaces and one at the end: the words `ncur`, `=`,
        // `3` become "ncur = 3 ".
        for (int k = 2; k <= argc; k++) text += std::string(argv[k]) + " ";
        // Any other first word is taken as the recipient's name. The subcommands are tested
        // earlier, so an instance called `view` can't be addressed this way.
        if (!std::strcmp(word, "all") || !std::strcmp(word, "send")) send_command(text, nullptr);
        else send_command(text, word);
    } else {
        print_notify_usage();
    }
    return 1;
}

// Registering opens no connection; the manager and its bus come with the first notify command.
void register_notify_command() { register_command("notify", notify_command); }
