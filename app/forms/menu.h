// Menus that serve only as popups: an invisible top-level menu of a window
// with its items, shown by Window::PopupMenu. "&" marks an item's access
// key; a caption "-" is a separator line. An item without a handler only
// closes the menu.
#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <memory>
#include <vector>

#include "app/forms/event.h"
#include "app/forms/types.h"

namespace forms {

class Window;
class Menu;

class MenuItem {
public:
    MenuItem(Menu& menu, const QString& caption);
    QString Caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }
    bool Visible() const { return visible_; }
    void setVisible(bool v) { visible_ = v; }
    bool Enabled() const { return enabled_; }
    void setEnabled(bool e) { enabled_ = e; }
    Event<> Click;

private:
    QString caption_;
    bool visible_ = true;
    bool enabled_ = true;
};

// Items 0..n-1 that share one Click handler, which gets the index.
class MenuItemArray {
public:
    MenuItemArray(Menu& menu, std::initializer_list<QString> captions);
    // Items with their captions still to be set.
    MenuItemArray(Menu& menu, int count);
    MenuItem& operator()(int index) const;
    int Count() const { return int(items_.size()); }
    Event<Int16> Click;

private:
    std::vector<std::unique_ptr<MenuItem>> items_;
};

class Menu {
public:
    // A menu belongs to the window that shows it with PopupMenu.
    Menu(Window& window, const QString& caption);
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    QString Caption() const { return caption_; }
    const std::vector<MenuItem*>& items() const { return items_; }

private:
    friend class MenuItem;
    QString caption_;
    std::vector<MenuItem*> items_;
};

}  // namespace forms
