// Moving between lessons in the main window: GoToLesson, through which every change of lesson
// passes (with the one-step history behind the lesson text's back link), and StepLesson, next and
// previous with wrap-around between the last lesson and the first. Which lesson This Week is, and
// how the current lesson is set, are the calendar's (calendar/this_week.h).
#pragma once

#include <cstdint>

struct PlatformWindow;

constexpr int32_t kLessonCount = 53;

// Shows `lesson` (1..53; 0 = This Week) in the view of App.View at first line `position`, redrawn at
// once into `window`, and brings the Bookmark check mark up to date. remember 1 keeps the place left
// for the back link (and shows the back link); 0 clears the history. Returns 0 when the lesson is
// shown; 1 when there is no view or the lesson could not be loaded or laid out: App.Lesson and
// App.Flags are then as before the call and the view keeps what it showed.
int GoToLesson(PlatformWindow* window, uint16_t lesson, uint16_t position, int remember);
// GoToLesson to the next (step +1) or previous (step -1) lesson, wrapping between 53 and 1, at the
// top and with the history cleared. Returns what GoToLesson returns.
int StepLesson(PlatformWindow* window, int32_t step);
