#include "app/forms/x11.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <type_traits>
#include <vector>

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
            return x;
        }();
        const bool complete = xcb.internAtom && xcb.internAtomReply && xcb.getProperty && xcb.getPropertyReply &&
                              xcb.getPropertyValue && xcb.getPropertyValueLength && xcb.changeProperty && xcb.flush;
        return complete ? &xcb : nullptr;
    }

    xcb_atom_t atom(xcb_connection_t* c, const char* name) const {
        xcb_intern_atom_reply_t* reply =
            internAtomReply(c, internAtom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
};
}  // namespace

void KeepOutOfTaskbar(QWidget* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    const Xcb* xcb = Xcb::loaded();
    if (!xcb) return;
    xcb_connection_t* c = x11->connection();
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t state = xcb->atom(c, "_NET_WM_STATE");
    std::vector<xcb_atom_t> missing{xcb->atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                    xcb->atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // The window manager clears the state of a window it withdraws, so the
    // marks go on again before every showing; once is enough each time.
    xcb_get_property_reply_t* reply =
        xcb->getPropertyReply(c, xcb->getProperty(c, 0, id, state, XCB_ATOM_ATOM, 0, 1024), nullptr);
    if (reply && reply->format == 32) {
        const auto* present = static_cast<const xcb_atom_t*>(xcb->getPropertyValue(reply));
        const int count = xcb->getPropertyValueLength(reply) / int(sizeof(xcb_atom_t));
        for (int i = 0; i < count; ++i) std::erase(missing, present[i]);
    }
    std::free(reply);
    if (missing.empty()) return;
    xcb->changeProperty(c, XCB_PROP_MODE_APPEND, id, state, XCB_ATOM_ATOM, 32, uint32_t(missing.size()),
                        missing.data());
    xcb->flush(c);
}

void ReleaseHiddenWindow(QWidget* window) {
    if (QGuiApplication::platformName() != QLatin1String("xcb") || window->isVisible()) return;
    if (QWindow* handle = window->windowHandle()) handle->destroy();
}

}  // namespace forms::detail
