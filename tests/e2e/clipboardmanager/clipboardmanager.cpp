// A clipboard manager for the journeys in a real X server, standing in for
// the one a desktop runs: it owns CLIPBOARD_MANAGER, and when a program that
// owns the clipboard ends and asks it to SAVE_TARGETS, it fetches every
// format the clipboard offers, keeps them, and from then on serves the
// clipboard itself. Each step is a line in the report file (and on stdout):
//
//     ready
//     save requested
//     saved UTF8_STRING text/plain;charset=utf-8 ...
//     serving
//
//     vireta_clipboardmanager REPORT
#include <xcb/xcb.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// The helpers below all use this connection, so main opens it before it interns the first atom.
// The one window owns both selections and also receives the converted data.
xcb_connection_t* c = nullptr;
xcb_window_t window = XCB_NONE;
std::string reportPath;

// The file is opened, appended to and closed for each line, so whoever watches it sees a step as
// soon as it happens. If it cannot be opened, the line still goes to stdout.
void report(const std::string& line) {
    // On stdout too, for the session's log.
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
    if (FILE* f = std::fopen(reportPath.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
// xcb hands out replies that the caller must free. A null reply is fine here, since unique_ptr
// does not call its deleter on null.
template <class T>
Reply<T> own(T* p) {
    return Reply<T>(p, &std::free);
}

// The 0 asks the server to create the atom if no client has named it yet. XCB_NONE comes back only
// when the request fails.
xcb_atom_t atom(const char* name) {
    auto r = own(xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    return r ? r->atom : xcb_atom_t(XCB_NONE);
}

std::string atomName(xcb_atom_t a) {
    auto r = own(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, a), nullptr));
    if (!r) return "?";
    // The name in the reply has no terminating zero, so its length must be passed along.
    return std::string(xcb_get_atom_name_name(r.get()), size_t(xcb_get_atom_name_name_length(r.get())));
}

struct Atoms {
    xcb_atom_t manager, saveTargets, clipboard, targets, multiple, timestamp, incr, property, deleteAtom,
        insertSelection, insertProperty;
} A;

// One target's data as the owner gave it. The type and the format, the bits per item, are kept so
// that serve can hand the same property on; data holds the raw bytes.
struct Saved {
    xcb_atom_t type;
    uint8_t format;
    std::string data;
};
std::map<xcb_atom_t, Saved> saved;
// True only after the server has confirmed our ownership of the clipboard, and false again once
// another program takes it.
bool serving = false;

// Events that arrive while a conversion is awaited, handled afterwards.
std::deque<xcb_generic_event_t*> deferred;

// The next event of the kind asked for, within timeoutMs; others are kept.
template <class Match>
xcb_generic_event_t* awaitEvent(Match match, int timeoutMs) {
    for (;;) {
        // xcb may already have read events off the socket into its own queue, where poll cannot
        // see them, so the queue is emptied before each wait.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if (match(e)) return e;
            deferred.push_back(e);
        }
        if (xcb_connection_has_error(c)) return nullptr;
        pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return nullptr;
    }
}

// Reads and deletes our property, following an INCR transfer to its end.
bool readProperty(Saved& out) {
    // The 1 deletes the property as it is read; in an INCR transfer that deletion tells the owner
    // to send the next piece. The length counts four-byte units, so 0x1FFFFFFF of them, nearly 2
    // GB, takes the value in one read.
    auto r = own(xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, A.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1FFFFFFF), nullptr));
    if (!r || r->type == XCB_NONE) return false;
    if (r->type != A.incr) {
        out.type = r->type;
        out.format = r->format;
        out.data.assign(static_cast<const char*>(xcb_get_property_value(r.get())),
                        size_t(xcb_get_property_value_length(r.get())));
        return true;
    }
    xcb_flush(c);
    out.data.clear();
    for (;;) {
        xcb_generic_event_t* e = awaitEvent(
            [](xcb_generic_event_t* ev) {
                if ((ev->response_type & 0x7F) != XCB_PROPERTY_NOTIFY) return false;
                auto* p = reinterpret_cast<xcb_property_notify_event_t*>(ev);
                // Our own deletions raise this event too, with another state, so only a new value
                // counts as a piece. The events arrive because main selects property changes on
                // the window.
                return p->window == window && p->atom == A.property && p->state == XCB_PROPERTY_NEW_VALUE;
            },
            3000);
        if (!e) return false;
        std::free(e);
        auto chunk = own(xcb_get_property_reply(
            c, xcb_get_property(c, 1, window, A.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 0x1FFFFFFF), nullptr));
        if (!chunk) return false;
        const int bytes = xcb_get_property_value_length(chunk.get());
        out.type = chunk->type;
        out.format = chunk->format;
        // An empty piece marks the end of an INCR transfer.
        if (bytes == 0) return true;
        out.data.append(static_cast<const char*>(xcb_get_property_value(chunk.get())), size_t(bytes));
        xcb_flush(c);
    }
}

// Converts the clipboard to one target into our property and reads it.
bool fetch(xcb_atom_t target, Saved& out) {
    // Removes whatever an earlier conversion left, so that it cannot be read as the answer to this
    // one.
    xcb_delete_property(c, window, A.property);
    xcb_convert_selection(c, window, A.clipboard, target, A.property, XCB_CURRENT_TIME);
    xcb_flush(c);
    xcb_generic_event_t* e =
        awaitEvent([](xcb_generic_event_t* ev) { return (ev->response_type & 0x7F) == XCB_SELECTION_NOTIFY; }, 3000);
    if (!e) return false;
    auto* n = reinterpret_cast<xcb_selection_notify_event_t*>(e);
    // Taken before the free, because n points into e. No property means that the owner refused the
    // target.
    const bool given = n->property != XCB_NONE;
    std::free(e);
    return given && readProperty(out);
}

// Answers a request by echoing its fields, so the requestor can match the two. XCB_NONE as the
// property means refusal; otherwise the data must already be in that property, since the requestor
// may read it at once.
void notify(const xcb_selection_request_event_t* req, xcb_atom_t property) {
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = req->time;
    n.requestor = req->requestor;
    n.selection = req->selection;
    n.target = req->target;
    n.property = property;
    xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(c);
}

void answerAtoms(const xcb_selection_request_event_t* req, const std::vector<xcb_atom_t>& atoms) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, req->property, XCB_ATOM_ATOM, 32,
                        uint32_t(atoms.size()), atoms.data());
    notify(req, req->property);
}

// Asks the owner for its list of targets, then fetches them one by one while the owner waits. The
// request is answered only after the last fetch, because the owner may end as soon as it hears
// back. If the list cannot be had, nothing is kept but the answer still goes out.
void save(const xcb_selection_request_event_t* req) {
    report("save requested");
    saved.clear();
    Saved list;
    std::string names;
    if (fetch(A.targets, list) && list.format == 32) {
        // The list is packed at four bytes an atom, so 20 bytes make 5 atoms.
        std::vector<xcb_atom_t> offered(list.data.size() / 4);
        std::memcpy(offered.data(), list.data.data(), offered.size() * 4);
        for (xcb_atom_t t : offered) {
            // Not data: the selection's own bookkeeping and server-side
            // resources that end with their owner.
            if (t == A.targets || t == A.multiple || t == A.timestamp || t == A.saveTargets || t == A.deleteAtom ||
                t == A.insertSelection || t == A.insertProperty || t == XCB_ATOM_PIXMAP || t == XCB_ATOM_BITMAP ||
                t == XCB_ATOM_DRAWABLE || t == XCB_ATOM_COLORMAP || saved.count(t))
                continue;
            Saved one;
            if (!fetch(t, one)) {
                report("refused " + atomName(t));
                continue;
            }
            saved[t] = std::move(one);
            // Each name brings its own leading blank, so the report reads as one line, or as the
            // bare word when nothing was kept.
            names += " " + atomName(t);
        }
    }
    report("saved" + names);
    // The property of the request says which targets to keep; none means
    // all of them. Either way the answer names it back.
    notify(req, req->property == XCB_NONE ? req->target : req->property);
    if (!saved.empty()) {
        xcb_set_selection_owner(c, window, A.clipboard, XCB_CURRENT_TIME);
        // Setting an owner yields no reply, so the server is asked who holds the clipboard now.
        auto owner = own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, A.clipboard), nullptr));
        serving = owner && owner->owner == window;
        report(serving ? "serving" : "could not take the clipboard");
    }
}

void serve(const xcb_selection_request_event_t* req) {
    // Older clients may name no property; by convention the target's name then serves as one.
    const xcb_atom_t property = req->property == XCB_NONE ? req->target : req->property;
    if (req->target == A.targets) {
        std::vector<xcb_atom_t> atoms{A.targets, A.timestamp};
        for (const auto& [t, _] : saved) atoms.push_back(t);
        answerAtoms(req, atoms);
        return;
    }
    auto it = saved.find(req->target);
    // Large data would need INCR; the journeys' pictures are far smaller
    // than a request may be.
    const uint64_t limit = uint64_t(xcb_get_maximum_request_length(c)) * 4 - 64;
    // The limit turns four-byte units into bytes and leaves 64 for the request's own header:
    // 65,535 units give 262,076 bytes. An unknown target and data above the limit are both
    // refused.
    if (it == saved.end() || it->second.data.size() > limit) {
        notify(req, XCB_NONE);
        return;
    }
    const Saved& s = it->second;
    // The length is counted in items, not bytes: 40 bytes at format 32 are 10 items.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, property, s.type, s.format,
                        uint32_t(s.data.size() / (s.format / 8)), s.data.data());
    notify(req, property);
}

// The request pointers below point into e, which the main loop frees after this returns, so
// nothing may hold on to them. The mask drops the bit that marks events sent by other clients.
void handle(xcb_generic_event_t* e) {
    switch (e->response_type & 0x7F) {
        case XCB_SELECTION_REQUEST: {
            auto* req = reinterpret_cast<xcb_selection_request_event_t*>(e);
            if (req->selection == A.manager) {
                if (req->target == A.saveTargets)
                    save(req);
                else if (req->target == A.targets)
                    answerAtoms(req, {A.targets, A.saveTargets, A.timestamp});
                else
                    notify(req, XCB_NONE);
            } else if (req->selection == A.clipboard && serving) {
                serve(req);
            } else {
                // Until the saved data is being served, requests for the clipboard are refused,
                // not left without an answer.
                notify(req, XCB_NONE);
            }
            break;
        }
        case XCB_SELECTION_CLEAR: {
            auto* clear = reinterpret_cast<xcb_selection_clear_event_t*>(e);
            if (clear->selection == A.clipboard) {
                // Another program copied something: what was kept is old.
                serving = false;
                saved.clear();
                report("clipboard taken");
            } else if (clear->selection == A.manager) {
                report("manager replaced");
                std::exit(0);
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace

// Returns 2 for wrong usage and 1 when startup fails. Once running, it ends with 0 when the
// connection to the server breaks or another manager takes over.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s REPORT\n", argv[0]);
        return 2;
    }
    reportPath = argv[1];
    int screenNumber = 0;
    c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // The screens can only be walked in order, so this steps to the one the display name chose.
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&it);
    xcb_screen_t* screen = it.data;

    A.manager = atom("CLIPBOARD_MANAGER");
    A.saveTargets = atom("SAVE_TARGETS");
    A.clipboard = atom("CLIPBOARD");
    A.targets = atom("TARGETS");
    A.multiple = atom("MULTIPLE");
    A.timestamp = atom("TIMESTAMP");
    A.incr = atom("INCR");
    A.property = atom("_VIRETA_CLIPBOARD_MANAGER");
    A.deleteAtom = atom("DELETE");
    A.insertSelection = atom("INSERT_SELECTION");
    A.insertProperty = atom("INSERT_PROPERTY");

    window = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // The window is never mapped; it exists to own selections and hold properties. The event mask
    // is set at creation because readProperty relies on property events.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    const char* title = "vireta clipboard manager";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        uint32_t(std::strlen(title)), title);

    // Taking the selection would simply displace a running manager, so its owner is looked up
    // first.
    auto before = own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, A.manager), nullptr));
    if (before && before->owner != XCB_NONE) {
        std::fprintf(stderr, "another clipboard manager runs\n");
        return 1;
    }
    xcb_set_selection_owner(c, window, A.manager, XCB_CURRENT_TIME);
    auto after = own(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, A.manager), nullptr));
    if (!after || after->owner != window) {
        std::fprintf(stderr, "could not become the clipboard manager\n");
        return 1;
    }
    // Reported only once ownership is confirmed, so a journey that waits for this line can count
    // on the manager.
    report("ready");

    for (;;) {
        xcb_generic_event_t* e = nullptr;
        // Deferred events arrived before those still queued in xcb, so they are handled first to
        // keep the order of arrival.
        if (!deferred.empty()) {
            e = deferred.front();
            deferred.pop_front();
        } else {
            e = xcb_wait_for_event(c);
        }
        if (!e) return xcb_connection_has_error(c) ? 0 : 1;
        handle(e);
        std::free(e);
    }
}
