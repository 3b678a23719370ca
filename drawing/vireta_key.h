// The Vireta Key: the key summary, the one line that names a rosette, as
// the main window shows it and the copy message brackets it; and coming
// back in, pasted into a key box or dropped on the window, it fills all
// four key boxes.
#pragma once

#include <QString>

#include <array>
#include <optional>

// The summary of four keys: "Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30".
QString KeySummary(const std::array<QString, 4>& keys);
// The caption before the first start: all keys 0, three blanks between the
// groups.
QString InitialKeySummary();
// The summary as the copy message shows it: "[ " summary " ]".
QString BracketedKeySummary(const QString& summary);

// The four numbers of a text that is a whole key summary, as the summary
// line reads ("Key1 : 5 Key2 : 7 Key3 : 50 Key4 : 30", or with three blanks
// between the groups), optionally inside "[ " and " ]" as the copy message
// shows it, with blanks or line ends around it. Each number is one a key box
// can hold: at most three characters.
std::optional<std::array<QString, 4>> ParseViretaKey(const QString& text);

// Fills the key boxes when the text is a Vireta Key; true when it did.
bool FillKeysFrom(const QString& text);
