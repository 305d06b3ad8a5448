// xprobe: runs a program on an X display and watches it from outside, the way a person sees it.
// It learns when the program's first window gets its first pixels, records every later change
// of the window's pixels (DAMAGE extension, raw rectangles), types keys and clicks through the
// XTEST extension, and reads the process's memory and CPU time from /proc. The program itself
// is not touched, so what is measured is the program as shipped.
//
//   xprobe STEP... -- PROGRAM [ARGS...]
//
// Steps, run in order:
//   shown MS        wait up to MS for the first pixels of a window of the program
//   wait MS         keep recording for MS
//   quiet MS MAX    record until nothing changed for MS (or MAX passed)
//   focus           give the window the keyboard focus, as a window manager would
//   hold MS         how long keys and buttons stay down from now on (default 40)
//   key KEYS        press and release a key: F1, F2, ctrl+e, ctrl+g, space, Tab ...
//   click X Y       left click at X, Y of the program's window
//   rss             print the process's resident memory
//   cpu             print the process's CPU time (user + system)
//   mark NAME       print a mark with the time
//   snapshot FILE   save the window's pixels as a PPM image
//
// Output, one line each, times in ms since the program was started:
//   launch 0 / shown T / damage T X Y W H / focus T / key T KEYS / click T X Y / rss KB /
//   cpu T TICKS HZ /
//   mark T NAME / snapshot T FILE / exit T STATUS
// Exit status 0, or 1 when a step could not be done (the reason on standard error).

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Watched {
    xcb_damage_damage_t damage = 0;
    bool mapped = false;
    std::optional<bool> ours;  // _NET_WM_PID matches, asked once
};

class Probe {
  public:
    explicit Probe(std::vector<std::string> command) : command_(std::move(command)) {
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_)) {
            throw Failure("cannot open the display (is DISPLAY set?)");
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(conn_, &xcb_damage_id);
        if (damage == nullptr || !damage->present) {
            throw Failure("the display has no DAMAGE extension");
        }
        damageEvent_ = damage->first_event;
        free(xcb_damage_query_version_reply(
            conn_,
            xcb_damage_query_version(conn_, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION),
            nullptr));
        const xcb_query_extension_reply_t* xtest = xcb_get_extension_data(conn_, &xcb_test_id);
        if (xtest == nullptr || !xtest->present) {
            throw Failure("the display has no XTEST extension");
        }
        pidAtom_ = Atom("_NET_WM_PID");
        // Windows created from now on are reported, so none of the program's is missed.
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn_);
        LoadKeyboard();
    }

    ~Probe() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            Print("exit %.3f %d", Now(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        }
        xcb_disconnect(conn_);
    }

    void Launch() {
        start_ = Clock::now();
        pid_ = fork();
        if (pid_ < 0) {
            throw Failure("fork failed");
        }
        if (pid_ == 0) {
            std::vector<char*> argv;
            for (std::string& s : command_) {
                argv.push_back(s.data());
            }
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            std::perror("xprobe: exec");
            _exit(127);
        }
        Print("launch 0");
    }

    void Shown(double limitMs) {
        const auto deadline = Clock::now() + Ms(limitMs);
        while (window_ == 0) {
            if (!Pump(deadline)) {
                throw Failure("no window of the program got pixels in time");
            }
        }
    }

    void Wait(double ms) {
        const auto until = Clock::now() + Ms(ms);
        while (Pump(until)) {
        }
    }

    void Quiet(double quietMs, double maxMs) {
        const auto begin = Clock::now();
        const auto end = begin + Ms(maxMs);
        for (;;) {
            const auto until = std::min(end, std::max(begin, lastDamage_) + Ms(quietMs));
            if (Clock::now() >= until) {
                return;
            }
            Pump(until);
        }
    }

    void Key(const std::string& keys) {
        RequireWindow();
        std::vector<xcb_keycode_t> codes;
        std::stringstream parts(keys);
        std::string part;
        while (std::getline(parts, part, '+')) {
            codes.push_back(KeyCode(part));
        }
        Print("key %.3f %s", Now(), keys.c_str());
        for (xcb_keycode_t c : codes) {
            xcb_test_fake_input(conn_, XCB_KEY_PRESS, c, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(conn_);
        // Released a moment later, as a finger does: a release right behind the press is taken
        // for an autorepeat and holds the press back until more input comes.
        Wait(holdMs_);
        for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
            xcb_test_fake_input(conn_, XCB_KEY_RELEASE, *it, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        }
        xcb_flush(conn_);
    }

    // What a window manager does when the window is chosen: Qt takes it as activation.
    void Focus() {
        RequireWindow();
        xcb_set_input_focus(conn_, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
        xcb_flush(conn_);
        Print("focus %.3f", Now());
    }

    void Click(int x, int y) {
        RequireWindow();
        auto* geometry = xcb_translate_coordinates_reply(
            conn_,
            xcb_translate_coordinates(conn_, window_, root_, static_cast<std::int16_t>(x),
                                      static_cast<std::int16_t>(y)),
            nullptr);
        if (geometry == nullptr) {
            throw Failure("the window is gone");
        }
        const auto rx = geometry->dst_x;
        const auto ry = geometry->dst_y;
        free(geometry);
        Print("click %.3f %d %d", Now(), x, y);
        xcb_test_fake_input(conn_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, rx, ry, 0);
        xcb_test_fake_input(conn_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(conn_);
        Wait(holdMs_);
        xcb_test_fake_input(conn_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(conn_);
    }

    void Rss() {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("VmRSS:", 0) == 0) {
                Print("rss %ld", std::strtol(line.c_str() + 6, nullptr, 10));
                return;
            }
        }
        throw Failure("no resident memory figure: has the program ended?");
    }

    void Cpu() {
        std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
        std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        // Fields after the command name, which may hold spaces: state is field 3, utime 14.
        const auto close = text.rfind(')');
        if (close == std::string::npos) {
            throw Failure("no CPU figure: has the program ended?");
        }
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        long utime = 0;
        long stime = 0;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14) {
                utime = std::stol(field);
            } else if (i == 15) {
                stime = std::stol(field);
            }
        }
        Print("cpu %.3f %ld %ld", Now(), utime + stime, sysconf(_SC_CLK_TCK));
    }

    void Mark(const std::string& name) { Print("mark %.3f %s", Now(), name.c_str()); }

    // The window's pixels as a binary PPM.
    void Snapshot(const std::string& file) {
        RequireWindow();
        auto* geometry = xcb_get_geometry_reply(conn_, xcb_get_geometry(conn_, window_), nullptr);
        if (geometry == nullptr) {
            throw Failure("the window is gone");
        }
        const int w = geometry->width;
        const int h = geometry->height;
        free(geometry);
        auto* image = xcb_get_image_reply(
            conn_,
            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, window_, 0, 0,
                          static_cast<std::uint16_t>(w), static_cast<std::uint16_t>(h), ~0U),
            nullptr);
        if (image == nullptr || image->depth != 24 ||
            xcb_get_image_data_length(image) < w * h * 4) {
            free(image);
            throw Failure("cannot read the window's pixels (a 24-bit display is needed)");
        }
        const std::uint8_t* px = xcb_get_image_data(image);
        std::ofstream out(file, std::ios::binary);
        out << "P6\n" << w << ' ' << h << "\n255\n";
        for (int i = 0; i < w * h; ++i) {
            // 32 bits a pixel, blue first.
            const char rgb[3] = {static_cast<char>(px[4 * i + 2]), static_cast<char>(px[4 * i + 1]),
                                 static_cast<char>(px[4 * i])};
            out.write(rgb, 3);
        }
        free(image);
        if (!out) {
            throw Failure("cannot write " + file);
        }
        Print("snapshot %.3f %s", Now(), file.c_str());
    }

  private:
    static Clock::duration Ms(double ms) {
        return std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::milli>(ms));
    }

    double Now() const {
        return std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    }

    [[gnu::format(printf, 1, 2)]] static void Print(const char* format, ...) {
        va_list args;
        va_start(args, format);
        std::vprintf(format, args);
        va_end(args);
        std::putchar('\n');
        std::fflush(stdout);
    }

    void RequireWindow() const {
        if (window_ == 0) {
            throw Failure("no window yet: run the step 'shown' first");
        }
    }

    xcb_atom_t Atom(const char* name) {
        auto* reply = xcb_intern_atom_reply(
            conn_, xcb_intern_atom(conn_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : XCB_NONE;
        free(reply);
        return atom;
    }

    bool OwnedByChild(xcb_window_t w) {
        auto* reply = xcb_get_property_reply(
            conn_, xcb_get_property(conn_, 0, w, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        bool ours = false;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4) {
            ours = *static_cast<std::uint32_t*>(xcb_get_property_value(reply)) ==
                   static_cast<std::uint32_t>(pid_);
        }
        free(reply);
        return ours;
    }

    void LoadKeyboard() {
        const xcb_setup_t* setup = xcb_get_setup(conn_);
        minCode_ = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* reply = xcb_get_keyboard_mapping_reply(
            conn_,
            xcb_get_keyboard_mapping(conn_, setup->min_keycode, static_cast<std::uint8_t>(count)),
            nullptr);
        if (reply == nullptr) {
            throw Failure("no keyboard mapping");
        }
        perCode_ = reply->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        keysyms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
        free(reply);
    }

    xcb_keycode_t KeyCode(const std::string& name) {
        static const std::map<std::string, xcb_keysym_t> named = {
            {"ctrl", 0xFFE3}, {"shift", 0xFFE1},  {"alt", 0xFFE9},   {"Tab", 0xFF09},
            {"space", 0x20},  {"Return", 0xFF0D}, {"Escape", 0xFF1B}};
        xcb_keysym_t sym = 0;
        if (const auto it = named.find(name); it != named.end()) {
            sym = it->second;
        } else if (name.size() >= 2 && name[0] == 'F' && std::isdigit(name[1])) {
            sym = 0xFFBE + static_cast<xcb_keysym_t>(std::stoi(name.substr(1)) - 1);
        } else if (name.size() == 1) {
            sym = static_cast<unsigned char>(std::tolower(name[0]));
        } else {
            throw Failure("unknown key " + name);
        }
        for (std::size_t i = 0; i < keysyms_.size(); ++i) {
            if (keysyms_[i] == sym) {
                return static_cast<xcb_keycode_t>(minCode_ + i / perCode_);
            }
        }
        throw Failure("no key code for " + name);
    }

    // Handles the events that came, or waits for some until `until`; false when the time is up.
    bool Pump(Clock::time_point until) {
        for (;;) {
            bool handled = false;
            while (xcb_generic_event_t* e = xcb_poll_for_event(conn_)) {
                Handle(e);
                free(e);
                handled = true;
            }
            if (xcb_connection_has_error(conn_)) {
                throw Failure("the display connection broke");
            }
            ReapChild();
            if (handled) {
                return true;
            }
            const auto left = until - Clock::now();
            if (left <= Clock::duration::zero()) {
                return false;
            }
            pollfd p{xcb_get_file_descriptor(conn_), POLLIN, 0};
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            poll(&p, 1, static_cast<int>(std::min<long long>(ms, 100)));
        }
    }

    void ReapChild() {
        int status = 0;
        if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
            Print("exit %.3f %d", Now(), WIFEXITED(status) ? WEXITSTATUS(status) : -1);
            pid_ = -1;
            throw Failure("the program ended");
        }
    }

    void Handle(xcb_generic_event_t* e) {
        const std::uint8_t type = e->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* c = reinterpret_cast<xcb_create_notify_event_t*>(e);
            if (c->parent == root_) {
                Watched w;
                w.damage = xcb_generate_id(conn_);
                xcb_damage_create(conn_, w.damage, c->window,
                                  XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
                xcb_flush(conn_);
                windows_[c->window] = w;
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* m = reinterpret_cast<xcb_map_notify_event_t*>(e);
            if (auto it = windows_.find(m->window); it != windows_.end()) {
                it->second.mapped = true;
            }
        } else if (type == XCB_UNMAP_NOTIFY) {
            const auto* u = reinterpret_cast<xcb_unmap_notify_event_t*>(e);
            if (auto it = windows_.find(u->window); it != windows_.end()) {
                it->second.mapped = false;
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            windows_.erase(reinterpret_cast<xcb_destroy_notify_event_t*>(e)->window);
        } else if (type == damageEvent_ + XCB_DAMAGE_NOTIFY) {
            const auto* d = reinterpret_cast<xcb_damage_notify_event_t*>(e);
            const double t = Now();
            auto it = windows_.find(d->drawable);
            if (it == windows_.end() || !it->second.mapped) {
                return;
            }
            if (!it->second.ours) {
                it->second.ours = OwnedByChild(d->drawable);
            }
            if (!*it->second.ours) {
                return;
            }
            if (window_ == 0) {
                window_ = d->drawable;
                Print("shown %.3f", t);
            }
            if (d->drawable == window_) {
                lastDamage_ = Clock::now();
                Print("damage %.3f %d %d %d %d", t, d->area.x, d->area.y, d->area.width,
                      d->area.height);
            }
        }
    }

    std::vector<std::string> command_;
    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    std::uint8_t damageEvent_ = 0;
    xcb_atom_t pidAtom_ = 0;
    std::vector<xcb_keysym_t> keysyms_;
    int perCode_ = 1;
    int minCode_ = 8;
    std::map<xcb_window_t, Watched> windows_;
    xcb_window_t window_ = 0;
    Clock::time_point start_ = Clock::now();
    Clock::time_point lastDamage_ = Clock::now();
    pid_t pid_ = -1;
    double holdMs_ = 40;

  public:
    void Hold(double ms) { holdMs_ = ms; }
};

double Number(const std::vector<std::string>& args, std::size_t i) {
    if (i >= args.size()) {
        throw Failure("a step lacks its number");
    }
    return std::stod(args[i]);
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> steps;
    std::vector<std::string> command;
    bool inCommand = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (!inCommand && a == "--") {
            inCommand = true;
        } else {
            (inCommand ? command : steps).push_back(a);
        }
    }
    if (command.empty()) {
        std::fprintf(stderr, "usage: xprobe STEP... -- PROGRAM [ARGS...]\n");
        return 2;
    }
    try {
        Probe probe(command);
        probe.Launch();
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const std::string& s = steps[i];
            if (s == "shown") {
                probe.Shown(Number(steps, ++i));
            } else if (s == "wait") {
                probe.Wait(Number(steps, ++i));
            } else if (s == "quiet") {
                const double quiet = Number(steps, ++i);
                probe.Quiet(quiet, Number(steps, ++i));
            } else if (s == "key" && i + 1 < steps.size()) {
                probe.Key(steps[++i]);
            } else if (s == "click") {
                const double x = Number(steps, ++i);
                probe.Click(static_cast<int>(x), static_cast<int>(Number(steps, ++i)));
            } else if (s == "hold") {
                probe.Hold(Number(steps, ++i));
            } else if (s == "focus") {
                probe.Focus();
            } else if (s == "rss") {
                probe.Rss();
            } else if (s == "cpu") {
                probe.Cpu();
            } else if (s == "snapshot" && i + 1 < steps.size()) {
                probe.Snapshot(steps[++i]);
            } else if (s == "mark" && i + 1 < steps.size()) {
                probe.Mark(steps[++i]);
            } else {
                throw Failure("unknown step " + s);
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "xprobe: %s\n", e.what());
        return 1;
    }
    return 0;
}
