// A Vireta Key coming back in: the key summary, pasted into a key box or
// dropped on the window, fills all four key boxes.
#pragma once

#include <QString>

#include <array>
#include <optional>

// The four numbers of a text that is a whole key summary, as the summary
// line reads ("Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30", or with three blanks
// between the groups), optionally inside "[ " and " ]" as the copy message
// shows it, with blanks or line ends around it. Each number is one a key box
// can hold: at most three characters.
std::optional<std::array<QString, 4>> ParseViretaKey(const QString& text);

// Fills the key boxes when the text is a Vireta Key; true when it did.
bool FillKeysFrom(const QString& text);
