// Pastes the clipboard as one target, slowly: an entry too large for one
// property comes piece by piece (INCR), and this reader waits DELAY_MS
// before taking each piece, as a reader on a busy desktop may. It says on
// stdout what happened, one line each:
//
//     incr                 the owner started a transfer in pieces
//     done BYTES           the closing empty piece came
//     whole BYTES          the entry came in one property
//     stalled BYTES        no piece for 5 s: the owner went away mid-way
//     refused              the owner would not convert
//
//     vireta_incrreader TARGET DELAY_MS
#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

xcb_connection_t* c = nullptr;

struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
std::unique_ptr<T, Free> own(T* p) {
    return std::unique_ptr<T, Free>(p);
}

xcb_atom_t atom(const char* name) {
    auto r = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : XCB_NONE;
}

// The next event of the given type, or nothing after timeoutMs.
std::unique_ptr<xcb_generic_event_t, Free> next(uint8_t type, int timeoutMs) {
    for (;;) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7F) == type) return own(e);
            std::free(e);
        }
        if (xcb_connection_has_error(c)) return nullptr;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return nullptr;
    }
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TARGET DELAY_MS\n", argv[0]);
        return 2;
    }
    const int delayMs = std::atoi(argv[2]);
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    const xcb_window_t window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, it.data->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t clipboard = atom("CLIPBOARD"), incr = atom("INCR"), property = atom("_VIRETA_PASTE"),
                     target = atom(argv[1]);
    xcb_convert_selection(c, window, clipboard, target, property, XCB_CURRENT_TIME);
    xcb_flush(c);
    auto notify = next(XCB_SELECTION_NOTIFY, 5000);
    if (!notify || reinterpret_cast<xcb_selection_notify_event_t*>(notify.get())->property == XCB_NONE) {
        say("refused");
        return 0;
    }
    const auto take = [&] {
        return own(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1FFFFFFF), nullptr));
    };
    auto first = take();
    if (!first) {
        say("refused");
        return 0;
    }
    if (first->type != incr) {
        say("whole " + std::to_string(xcb_get_property_value_length(first.get())));
        return 0;
    }
    say("incr");
    xcb_flush(c);  // the delete of the INCR property asks for the first piece
    long long bytes = 0;
    for (;;) {
        std::unique_ptr<xcb_generic_event_t, Free> e;
        for (;;) {
            e = next(XCB_PROPERTY_NOTIFY, 5000);
            if (!e) {
                say("stalled " + std::to_string(bytes));
                return 0;
            }
            auto* p = reinterpret_cast<xcb_property_notify_event_t*>(e.get());
            if (p->atom == property && p->state == XCB_PROPERTY_NEW_VALUE) break;
        }
        if (delayMs > 0) usleep(useconds_t(delayMs) * 1000);
        auto piece = take();
        xcb_flush(c);
        if (!piece) {
            say("stalled " + std::to_string(bytes));
            return 0;
        }
        const int length = xcb_get_property_value_length(piece.get());
        if (length == 0) {
            say("done " + std::to_string(bytes));
            return 0;
        }
        bytes += length;
    }
}
