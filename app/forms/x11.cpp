#include "app/forms/x11.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/forms/window_order.h"

namespace forms::detail {

namespace {
// The few xcb calls needed, taken from the libxcb that Qt's X11 platform has
// loaded: the program does not link it, so it runs wherever Qt runs, and on
// any other platform the library is not there and nothing happens.
struct Xcb {
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_property) getProperty = nullptr;
    decltype(&xcb_get_property_reply) getPropertyReply = nullptr;
    decltype(&xcb_get_property_value) getPropertyValue = nullptr;
    decltype(&xcb_get_property_value_length) getPropertyValueLength = nullptr;
    decltype(&xcb_change_property) changeProperty = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    decltype(&xcb_send_event) sendEvent = nullptr;
    decltype(&xcb_get_setup) getSetup = nullptr;
    decltype(&xcb_setup_roots_iterator) rootsIterator = nullptr;

    static const Xcb* loaded() {
        static const Xcb xcb = [] {
            Xcb x;
            void* lib = dlopen("libxcb.so.1", RTLD_NOW | RTLD_NOLOAD);
            if (!lib) return x;
            auto get = [lib](auto& fn, const char* name) {
                fn = reinterpret_cast<std::decay_t<decltype(fn)>>(dlsym(lib, name));
            };
            get(x.internAtom, "xcb_intern_atom");
            get(x.internAtomReply, "xcb_intern_atom_reply");
            get(x.getProperty, "xcb_get_property");
            get(x.getPropertyReply, "xcb_get_property_reply");
            get(x.getPropertyValue, "xcb_get_property_value");
            get(x.getPropertyValueLength, "xcb_get_property_value_length");
            get(x.changeProperty, "xcb_change_property");
            get(x.flush, "xcb_flush");
            get(x.sendEvent, "xcb_send_event");
            get(x.getSetup, "xcb_get_setup");
            get(x.rootsIterator, "xcb_setup_roots_iterator");
            return x;
        }();
        const bool complete = xcb.internAtom && xcb.internAtomReply && xcb.getProperty && xcb.getPropertyReply &&
                              xcb.getPropertyValue && xcb.getPropertyValueLength && xcb.changeProperty && xcb.flush &&
                              xcb.sendEvent && xcb.getSetup && xcb.rootsIterator;
        return complete ? &xcb : nullptr;
    }

    // An atom stays the same for the life of the X server, and each asked
    // for is a round trip the caller waits for (at a window's first map,
    // before its picture): the names used here are asked for together, once
    // a connection, and kept.
    xcb_atom_t atom(xcb_connection_t* c, const char* name) const {
        static constexpr std::array<const char*, 11> known = {"WM_CHANGE_STATE",
                                                              "WM_STATE",
                                                              "_NET_ACTIVE_WINDOW",
                                                              "_NET_FRAME_EXTENTS",
                                                              "_NET_REQUEST_FRAME_EXTENTS",
                                                              "_NET_SUPPORTED",
                                                              "_NET_WM_STATE",
                                                              "_NET_WM_STATE_SKIP_PAGER",
                                                              "_NET_WM_STATE_SKIP_TASKBAR",
                                                              "_NET_WM_USER_TIME",
                                                              "_NET_WM_USER_TIME_WINDOW"};
        static QPointer<QCoreApplication> of;
        static xcb_connection_t* cachedFor = nullptr;
        static std::array<xcb_atom_t, known.size()> atoms{};
        if (c != cachedFor || of != qApp) {
            std::array<xcb_intern_atom_cookie_t, known.size()> asked{};
            for (size_t i = 0; i < known.size(); ++i)
                asked[i] = internAtom(c, 0, uint16_t(std::strlen(known[i])), known[i]);
            for (size_t i = 0; i < known.size(); ++i) atoms[i] = answer(internAtomReply(c, asked[i], nullptr));
            cachedFor = c;
            of = qApp;
        }
        for (size_t i = 0; i < known.size(); ++i)
            if (std::strcmp(known[i], name) == 0) return atoms[i];
        return answer(internAtomReply(c, internAtom(c, 0, uint16_t(std::strlen(name)), name), nullptr));
    }
    static xcb_atom_t answer(xcb_intern_atom_reply_t* reply) {
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }

    // The 32-bit values of a window's property; nothing when it is not set.
    std::optional<std::vector<uint32_t>> cardinals(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property,
                                                   xcb_atom_t type) const {
        xcb_get_property_reply_t* reply = getPropertyReply(c, getProperty(c, 0, w, property, type, 0, 4096), nullptr);
        std::optional<std::vector<uint32_t>> values;
        if (reply && reply->format == 32 && reply->type == type) {
            const auto* v = static_cast<const uint32_t*>(getPropertyValue(reply));
            values.emplace(v, v + getPropertyValueLength(reply) / 4);
        }
        std::free(reply);
        return values;
    }

    xcb_window_t root(xcb_connection_t* c) const { return rootsIterator(getSetup(c)).data->root; }

    // A client message to the root window, as the window manager protocols
    // want their requests.
    void tellWindowManager(xcb_connection_t* c, xcb_window_t about, xcb_atom_t type,
                           std::array<uint32_t, 5> data) const {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = about;
        event.type = type;
        for (size_t i = 0; i < data.size(); ++i) event.data.data32[i] = data[i];
        sendEvent(c, 0, root(c), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                  reinterpret_cast<const char*>(&event));
        flush(c);
    }

    bool supported(xcb_connection_t* c, const char* name) const {
        const auto list = cardinals(c, root(c), atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM);
        const xcb_atom_t wanted = atom(c, name);
        return list && std::find(list->begin(), list->end(), wanted) != list->end();
    }
};

class InputTimeWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::Wheel:
                // On X11 Qt gives an input event the server's own time.
                if (const auto t = uint32_t(static_cast<QInputEvent*>(e)->timestamp()))
                    WindowOrder::instance().userInput(t);
                break;
            default:
                break;
        }
        return false;
    }
};

std::optional<Frame> frameExtents(const Xcb& xcb, xcb_connection_t* c, xcb_window_t id, xcb_atom_t extents) {
    const auto v = xcb.cardinals(c, id, extents, XCB_ATOM_CARDINAL);
    // All zeros for a window with a title bar is no answer: a window
    // manager that has not worked out the frame of a window it does not
    // manage yet.
    if (v && v->size() == 4 && std::any_of(v->begin(), v->end(), [](uint32_t n) { return n != 0; }))
        return Frame{int((*v)[0]), int((*v)[2]), int((*v)[1]), int((*v)[3])};
    return std::nullopt;
}

xcb_connection_t* connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}
}  // namespace

void KeepOutOfTaskbar(QWidget* window) {
    xcb_connection_t* c = connection();
    const Xcb* xcb = c ? Xcb::loaded() : nullptr;
    if (!xcb) return;
    const auto id = xcb_window_t(window->winId());
    const std::array<xcb_atom_t, 2> marks{xcb->atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                          xcb->atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Set before every showing: the window manager clears the state of a
    // window it withdraws, and a window about to be mapped has no other
    // state to keep (the toolkit adds its own to these as it maps it).
    xcb->changeProperty(c, XCB_PROP_MODE_REPLACE, id, xcb->atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32,
                        uint32_t(marks.size()), marks.data());
    xcb->flush(c);
}

void ReleaseHiddenWindow(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || window->isVisible()) return;
    if (QWindow* handle = window->windowHandle()) handle->destroy();
}

std::optional<Frame> RequestFrameExtents(QWidget* window) {
    xcb_connection_t* c = connection();
    const Xcb* xcb = c ? Xcb::loaded() : nullptr;
    if (!xcb || !xcb->supported(c, "_NET_REQUEST_FRAME_EXTENTS")) return std::nullopt;
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t extents = xcb->atom(c, "_NET_FRAME_EXTENTS");
    xcb->tellWindowManager(c, id, xcb->atom(c, "_NET_REQUEST_FRAME_EXTENTS"), {});
    // The answer is a property on the window; a window manager that answers
    // sets it within a few milliseconds, so the start waits only briefly.
    // One that answers later (under load), or never (one that offers the
    // request and leaves it unanswered does so for every window, and is not
    // waited for again), has its frame taken from the answer found at the
    // map, a window of the same style, or the reports after the map; the
    // window's geometry is then decided again on the real frame.
    static bool unanswered = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(unanswered ? 0 : 100);
    do {
        if (const std::optional<Frame> f = frameExtents(*xcb, c, id, extents)) return f;
        if (unanswered) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < deadline);
    unanswered = true;
    return std::nullopt;
}

std::optional<Frame> AnsweredFrameExtents(QWidget* window) {
    xcb_connection_t* c = connection();
    const Xcb* xcb = c ? Xcb::loaded() : nullptr;
    if (!xcb) return std::nullopt;
    return frameExtents(*xcb, c, xcb_window_t(window->winId()), xcb->atom(c, "_NET_FRAME_EXTENTS"));
}

void RequestActivation(QWidget* window, uint32_t inputTime) {
    xcb_connection_t* c = connection();
    const Xcb* xcb = c ? Xcb::loaded() : nullptr;
    if (!xcb || !window->windowHandle()) return;
    const auto id = xcb_window_t(window->winId());
    // The time of the input that caused the request (a click on the popup's
    // item opens the editor, a hover gives a key box the focus); before any
    // input (the splash at start) the time Qt put on the window, with which
    // the window manager judges a new window.
    uint32_t when = inputTime;
    if (when == 0) {
        xcb_window_t timeWindow = id;
        if (const auto named = xcb->cardinals(c, id, xcb->atom(c, "_NET_WM_USER_TIME_WINDOW"), XCB_ATOM_WINDOW);
            named && !named->empty())
            timeWindow = (*named)[0];
        const auto time = xcb->cardinals(c, timeWindow, xcb->atom(c, "_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL);
        when = time && !time->empty() ? (*time)[0] : uint32_t(XCB_CURRENT_TIME);
    }
    // Source 1: an application asking, in answer to the user's input at
    // that time; a window manager that guards against focus stealing
    // weighs the time against the input the active window last had.
    xcb->tellWindowManager(c, id, xcb->atom(c, "_NET_ACTIVE_WINDOW"), {1, when, 0, 0, 0});
}

void RequestIconic(QWidget* window) {
    xcb_connection_t* c = connection();
    const Xcb* xcb = c ? Xcb::loaded() : nullptr;
    if (!xcb || !window->windowHandle()) return;
    constexpr uint32_t IconicState = 3;
    xcb->tellWindowManager(c, xcb_window_t(window->winId()), xcb->atom(c, "WM_CHANGE_STATE"),
                           {IconicState, 0, 0, 0, 0});
}

std::optional<bool> IconicByWindowManager(QWidget* window) {
    xcb_connection_t* c = connection();
    const Xcb* xcb = c ? Xcb::loaded() : nullptr;
    if (!xcb || !window->windowHandle()) return std::nullopt;
    constexpr uint32_t IconicState = 3;
    const xcb_atom_t wmState = xcb->atom(c, "WM_STATE");
    const auto v = xcb->cardinals(c, xcb_window_t(window->winId()), wmState, wmState);
    return v && !v->empty() && (*v)[0] == IconicState;
}

void WatchUserInput() {
    static QPointer<QCoreApplication> watched;
    if (!qApp || watched == qApp) return;
    watched = qApp;
    qApp->installEventFilter(new InputTimeWatcher(qApp));
}

}  // namespace forms::detail
