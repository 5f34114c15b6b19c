// The built-in book's links: every lesson can be reached from the contents lesson by following
// links, and every lesson is also linked from some lesson other than the contents list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "content/content.h"
#include "content/records.h"
#include "platform/services/resources.h"

namespace {

constexpr int kLessons = 53;
constexpr int kContentsLesson = 3;

// The targets of a stored lesson's links, in their order, without the back link.
// Returns false when the build holds no data item for the lesson.
bool LinksOf(int lesson, std::vector<int>* targets) {
    uint32_t size = 0, length = 0;
    const uint8_t* item = FindResourceBytes(RT_RCDATA, uint16_t(1000 + lesson), &size);
    if (!item) return false;
    uint8_t* text = UnpackDataItem(item, size, &length, nullptr);
    EXPECT_NE(text, nullptr) << "lesson " << lesson;
    if (!text) return false;
    LessonRecord r;
    uint32_t offset = 0;
    while (NextLessonRecord(text, length, offset, &r) == kWalkRecord) {
        if (r.kind == kRecordLink && r.linkId != kBackLinkId) targets->push_back(r.linkId);
        offset = r.next;
    }
    EXPECT_EQ(NextLessonRecord(text, length, offset, &r), kWalkEnd) << "lesson " << lesson;
    std::free(text);
    return true;
}

TEST(BookLinksTest, EveryLessonIsReachableFromTheContents) {
    std::vector<std::vector<int>> links(kLessons + 1);
    for (int lesson = 1; lesson <= kLessons; lesson++)
        if (!LinksOf(lesson, &links[lesson])) GTEST_SKIP() << "the build holds no book data items";

    for (int lesson = 1; lesson <= kLessons; lesson++) {
        std::set<int> seen;
        for (int target : links[lesson]) {
            EXPECT_TRUE(target >= 1 && target <= kLessons) << "lesson " << lesson << " links to " << target;
            EXPECT_TRUE(seen.insert(target).second) << "lesson " << lesson << " links to " << target << " twice";
        }
    }

    // Breadth-first walk along the links from the contents lesson.
    std::vector<bool> reached(kLessons + 1, false);
    std::vector<int> queue = {kContentsLesson};
    reached[kContentsLesson] = true;
    for (size_t next = 0; next < queue.size(); next++)
        for (int target : links[queue[next]])
            if (target >= 1 && target <= kLessons && !reached[target]) {
                reached[target] = true;
                queue.push_back(target);
            }
    for (int lesson = 1; lesson <= kLessons; lesson++)
        EXPECT_TRUE(reached[lesson]) << "lesson " << lesson << " cannot be reached from lesson " << kContentsLesson;

    // The contents list links everything; each lesson also needs a way in from the text itself.
    std::vector<bool> linkedFromText(kLessons + 1, false);
    for (int lesson = 1; lesson <= kLessons; lesson++)
        if (lesson != kContentsLesson)
            for (int target : links[lesson])
                if (target >= 1 && target <= kLessons) linkedFromText[target] = true;
    for (int lesson = 1; lesson <= kLessons; lesson++) {
        if (lesson == kContentsLesson) continue;
        EXPECT_TRUE(linkedFromText[lesson]) << "only the contents list links to lesson " << lesson;
    }
}

}  // namespace
