// Moving between lessons in the main window: GoToLesson, through which every change of lesson
// passes (with the one-step history behind the lesson text's back link), StepLesson, next and
// previous with wrap-around between the last lesson and the first, and LayOutLessonText, the step
// that shows a new lesson's text or keeps the old one, shared with the search's jump to a hit. Which lesson This Week is, and
// how the current lesson is set, are the calendar's (calendar/this_week.h).
#pragma once

#include <cstdint>

struct ArticleView;
struct PlatformWindow;

constexpr int32_t kLessonCount = 53;

// Shows `lesson` (1..53; 0 = This Week) in the view of App.View at first line `position`, redrawn at
// once into `window`, and brings the Bookmark check mark up to date. remember 1 keeps the place left
// for the back link (and shows the back link); 0 clears the history. Returns 0 when the lesson is
// shown; 1 when there is no view or the lesson could not be loaded or laid out: App.Lesson and
// App.Flags are then as before the call and the view keeps what it showed.
int GoToLesson(PlatformWindow* window, uint16_t lesson, uint16_t position, int remember);
// Lays out `text` (a lesson's records; handed over) in `view` as the lesson SetLesson has just made
// current. Returns 0 when it is laid out; 1 when the layout refused it: the text is freed, App.Lesson
// and App.Flags go back to oldLesson and oldFlags, and the view lays out again and redraws into
// `window` (the main window when null) what it showed before.
int LayOutLessonText(PlatformWindow* window, ArticleView* view, uint8_t* text, uint16_t oldLesson,
                     uint32_t oldFlags);
// GoToLesson to the next (step +1) or previous (step -1) lesson, wrapping between 53 and 1, at the
// top and with the history cleared. Returns what GoToLesson returns.
int StepLesson(PlatformWindow* window, int32_t step);
