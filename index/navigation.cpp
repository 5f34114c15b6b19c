/*
 * Every change of lesson goes through GoToLesson. It saves App.Lesson and App.Flags, sets the new
 * lesson, then loads and lays out its text, and puts both values back if either step fails.
 * StepLesson only works out the wrapped target.
 */
#include "index/navigation.h"

#include <cstdlib>

#include "calendar/this_week.h"
#include "content/content.h"
#include "shell/app_state.h"
#include "shell/menubar.h"
#include "view/article_view.h"
#include "view/host.h"

int LayOutLessonText(PlatformWindow* window, ArticleView* view, uint8_t* text, uint16_t oldLesson,
                     uint32_t oldFlags) {
    if (LayoutLesson(view, text, 1) == kViewOk) return 0;
    // The layout refused the text and kept the old one: lay that out again so the view shows what it
    // showed before.
    std::free(text);
    App.Lesson = oldLesson;
    App.Flags = oldFlags;
    // The relayout below may move firstLine, so the reader's line is kept here and put back after
    // it.
    uint16_t kept = view->firstLine;
    LayoutLesson(view, view->text, 0);
    view->firstLine = kept;
    RedrawView(window, kPaintAll);
    return 1;
}

int GoToLesson(PlatformWindow* window, uint16_t lesson, uint16_t position, int remember) {
    ArticleView* view = App.View;
    if (!view) return 1;
    uint16_t oldLesson = App.Lesson;
    uint32_t oldFlags = App.Flags;

    // Only remember 1 records the lesson being left. Any other nonzero value still shows the back
    // link but leaves PreviousLesson at 0.
    App.PreviousLesson = remember == 1 ? App.Lesson : 0;
    App.PreviousPosition = view->firstLine;
    view->viewFlags = uint16_t((view->viewFlags & ~kViewShowBackLink) | (remember ? kViewShowBackLink : 0));
    SetLesson(lesson, true);

    // Loaded by App.Lesson as SetLesson left it, not by the argument.
    uint8_t* text = LoadLesson(App.Lesson, nullptr);
    if (!text) {
        App.Lesson = oldLesson;
        App.Flags = oldFlags;
        return 1;
    }
    if (LayOutLessonText(window, view, text, oldLesson, oldFlags) != 0) return 1;
    view->firstLine = position;
    RedrawView(window, kPaintAll);
    UpdateBookmarkCheck(window, 1);
    return 0;
}

int StepLesson(PlatformWindow* window, int32_t step) {
    // Wraps both ways: lesson 53 with step +1 gives 54, so 1; lesson 1 with step -1 gives 0, so
    // 53.
    int32_t target = int32_t(App.Lesson) + step;
    if (target > kLessonCount)
        target = 1;
    else if (target < 1)
        target = kLessonCount;
    return GoToLesson(window, uint16_t(target), 0, 0);
}
