// The Wayland backend's clipboard (platform/services/clipboard_backend.h) through the seat's data
// device. The program's own contents go out from a data source of ours, offered as
// text/plain;charset=utf-8, UTF8_STRING and TEXT (from CF_UNICODETEXT) and text/rtf and
// application/rtf (from "Rich Text Format"), set with the serial of the key press, click or tap
// that asked for it; they are written to the reading program without blocking, from the event
// loop. Another program's offer is read through a pipe, never longer than kWlFetchTimeoutMs
// whatever the other program does, and an offer that let a read run out of time is not asked
// again for a few seconds.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/services/clipboard.h"
#include "platform/services/clipboard_backend.h"
#include "platform/services/clipboard_text.h"
#include "platform/wayland/wl_internal.h"

namespace {

constexpr int kWlFetchTimeoutMs = 1000;
// After a read of an offer runs out of time, MayAsk turns that same offer down until this many ms
// have passed since the timeout.
constexpr uint32_t kSilentOwnerMs = 5000;
// A transfer whose reader has taken none of its bytes for this long is closed by WlServeClipboard.
constexpr uint32_t kStaleTransferMs = 5000;
const char16_t kRichTextName[] = u"Rich Text Format";

const char* const kTextTypes[] = {"text/plain;charset=utf-8", "UTF8_STRING", "TEXT"};
const char* const kRichTypes[] = {"text/rtf", "application/rtf", "text/richtext"};

// An offer the compositor announced, with the MIME types it has listed so far; types grows through
// OnOfferType.
struct Offer {
    wl_data_offer* offer;
    std::vector<std::string> types;
};

// One write to a reading program. sent counts the bytes of data already written, and lastMs is
// when a write last made progress or the transfer began, which the stale check measures from.
struct OutTransfer {
    int fd;
    std::string data;
    size_t sent;
    uint32_t lastMs;
};

// All the clipboard's state, held in the single instance C. Start and stop reset it to a
// value-initialized WlClip, so every pointer starts null and every list empty.
struct WlClip {
    wl_data_device* device;
    std::vector<Offer> offers;  // announced, not yet the selection or dropped
    Offer selection;            // the clipboard's offer (ours too while we own it)
    wl_data_source* source;     // ours, while we own the clipboard
    wl_data_offer* silentOffer;
    uint32_t silentSinceMs;
    std::vector<OutTransfer> out;
};

WlClip C;

uint32_t RichTextFormat() {
    return RegisterClipboardFormat(kRichTextName);
}

// Destroys the protocol object only when there is one and leaves o empty, so dropping an offer
// twice does nothing.
void DropOffer(Offer* o) {
    if (o->offer) wl_data_offer_destroy(o->offer);
    o->offer = nullptr;
    o->types.clear();
}

void OnOfferType(void* data, wl_data_offer* offer, const char* type) {
    (void)data;
    // Types are recorded only for offers still in C.offers; an offer already moved into the
    // selection gains no more.
    for (Offer& o : C.offers)
        if (o.offer == offer) o.types.push_back(type);
}
void OnSourceActions(void*, wl_data_offer*, uint32_t) {}
void OnOfferAction(void*, wl_data_offer*, uint32_t) {}
const wl_data_offer_listener kOfferListener = {OnOfferType, OnSourceActions, OnOfferAction};

void OnDataOffer(void*, wl_data_device*, wl_data_offer* offer) {
    // Each offer starts with no types; the compositor lists them through OnOfferType before it
    // says whether the offer is the selection or a drag.
    C.offers.push_back({offer, {}});
    wl_data_offer_add_listener(offer, &kOfferListener, nullptr);
}

// Drag and drop is not taken: every offer made for it is let go.
void OnDragEnter(void*, wl_data_device*, uint32_t, wl_surface*, wl_fixed_t, wl_fixed_t,
                 wl_data_offer* offer) {
    // The offer is found by pointer, destroyed and removed; an offer that is not in the list is
    // left alone.
    for (size_t i = 0; i < C.offers.size(); i++)
        if (C.offers[i].offer == offer) {
            DropOffer(&C.offers[i]);
            C.offers.erase(C.offers.begin() + i);
            return;
        }
}
void OnDragLeave(void*, wl_data_device*) {}
void OnDragMotion(void*, wl_data_device*, uint32_t, wl_fixed_t, wl_fixed_t) {}
void OnDrop(void*, wl_data_device*) {}

void OnSelection(void*, wl_data_device*, wl_data_offer* offer) {
    // The previous selection is always destroyed first. A null offer (the clipboard was emptied)
    // or one not in the list leaves the selection empty; otherwise the offer moves out of the
    // pending list together with the types gathered for it.
    DropOffer(&C.selection);
    for (size_t i = 0; i < C.offers.size(); i++) {
        if (C.offers[i].offer != offer) continue;
        C.selection = std::move(C.offers[i]);
        C.offers.erase(C.offers.begin() + i);
        break;
    }
}
const wl_data_device_listener kDeviceListener = {OnDataOffer,  OnDragEnter, OnDragLeave,
                                                 OnDragMotion, OnDrop,      OnSelection};

// ---- Our own data ----------------------------------------------------------------------------

bool IsOneOf(const char* type, const char* const* list, size_t n) {
    // Exact, case-sensitive match against each of the n names.
    for (size_t i = 0; i < n; i++)
        if (!strcmp(type, list[i])) return true;
    return false;
}

// Fills bytes with our own data for a requested MIME type. The text types get CF_UNICODETEXT
// converted to UTF-8, where size / 2 turns its byte count into UTF-16 units; the rich types get
// the rich text bytes unchanged. Returns false when the type is neither or we hold no data in that
// format.
bool OwnBytes(const char* type, std::string* bytes) {
    size_t size = 0;
    if (IsOneOf(type, kTextTypes, std::size(kTextTypes))) {
        const void* text = ClipboardOwnData(CF_UNICODETEXT, &size);
        if (!text) return false;
        *bytes = Utf16BytesToUtf8(static_cast<const char16_t*>(text), size / 2);
        return true;
    }
    if (IsOneOf(type, kRichTypes, std::size(kRichTypes))) {
        const void* rich = ClipboardOwnData(RichTextFormat(), &size);
        if (!rich) return false;
        bytes->assign(static_cast<const char*>(rich), size);
        return true;
    }
    return false;
}

void OnTarget(void*, wl_data_source*, const char*) {}

void OnSend(void*, wl_data_source*, const char* type, int32_t fd) {
    // lastMs starts at the time of the request, so a reader that never takes a byte is closed
    // kStaleTransferMs later.
    OutTransfer t = {fd, {}, 0, WlNowMs()};
    if (!OwnBytes(type, &t.data)) {
        // Closing at once gives the reader an end of file with no data instead of a pipe left
        // open.
        close(fd);
        return;
    }
    // Non-blocking, so WlServeClipboard's writes never stall the event loop on a full pipe; the
    // bytes were taken now, so a later change to our clipboard does not change what this reader
    // gets.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    C.out.push_back(std::move(t));
}

void OnCancelled(void*, wl_data_source* source) {
    // The compositor cancels our source when another selection replaces it; forgetting it here
    // makes Foreign report the new offer. Any other source is destroyed without touching C.source.
    if (source == C.source) C.source = nullptr;
    wl_data_source_destroy(source);
}
void OnDndDropPerformed(void*, wl_data_source*) {}
void OnDndFinished(void*, wl_data_source*) {}
void OnSourceAction(void*, wl_data_source*, uint32_t) {}
const wl_data_source_listener kSourceListener = {OnTarget,           OnSend,        OnCancelled,
                                                 OnDndDropPerformed, OnDndFinished, OnSourceAction};

// Called when our clipboard changes. It replaces our source with a new one offering only the
// formats we now hold, or clears the selection when we hold neither. Either way the selection is
// set with W.inputSerial and flushed at once.
void Publish() {
    if (!C.device || W.lost) return;
    if (C.source) {
        // The old source is destroyed here rather than on its cancel, so at most one source of
        // ours exists.
        wl_data_source_destroy(C.source);
        C.source = nullptr;
    }
    bool text = ClipboardOwnData(CF_UNICODETEXT, nullptr) != nullptr;
    bool rich = ClipboardOwnData(RichTextFormat(), nullptr) != nullptr;
    if (!text && !rich) {
        wl_data_device_set_selection(C.device, nullptr, W.inputSerial);
    } else {
        C.source = wl_data_device_manager_create_data_source(W.dataManager);
        wl_data_source_add_listener(C.source, &kSourceListener, nullptr);
        if (text)
            for (const char* t : kTextTypes) wl_data_source_offer(C.source, t);
        if (rich)
            for (size_t i = 0; i < 2; i++) wl_data_source_offer(C.source, kRichTypes[i]);
        wl_data_device_set_selection(C.device, C.source, W.inputSerial);
    }
    wl_display_flush(W.display);
}

// ---- Other programs' data --------------------------------------------------------------------

int Foreign() {
    // 1 only while another program owns the clipboard, meaning no source of ours exists and the
    // compositor gave a selection offer.
    return !C.source && C.selection.offer ? 1 : 0;
}

// The offer's type for a format, or nullptr.
const char* TypeFor(uint32_t format) {
    // Returns the first name in our list that the offer lists, so our order wins over the offer's:
    // an offer of text/plain and UTF8_STRING gives UTF8_STRING. For text, bare text/plain is the
    // last resort; any format other than text or rich text gives nullptr.
    if (!C.selection.offer) return nullptr;
    const char* const* list = format == CF_UNICODETEXT ? kTextTypes : kRichTypes;
    size_t n = format == CF_UNICODETEXT ? std::size(kTextTypes) : std::size(kRichTypes);
    if (format != CF_UNICODETEXT && format != RichTextFormat()) return nullptr;
    for (size_t i = 0; i < n; i++)
        for (const std::string& t : C.selection.types)
            if (t == list[i]) return list[i];
    if (format == CF_UNICODETEXT)
        for (const std::string& t : C.selection.types)
            if (t == "text/plain") return "text/plain";
    return nullptr;
}

// True when there is a selection and it is either not the offer that last timed out or
// kSilentOwnerMs have passed; the unsigned subtraction stays right when the millisecond clock
// wraps.
bool MayAsk() {
    return C.selection.offer &&
           (C.selection.offer != C.silentOffer || WlNowMs() - C.silentSinceMs >= kSilentOwnerMs);
}

// Reads the whole pipe until the other program closes it or the time runs out.
bool ReadAll(int fd, std::string* bytes) {
    // The deadline is fixed once, and each poll waits only for what remains; the int32 difference
    // stays right across a clock wrap.
    uint32_t deadline = WlNowMs() + kWlFetchTimeoutMs;
    char buf[65536];
    for (;;) {
        int32_t left = int32_t(deadline - WlNowMs());
        if (left <= 0) return false;
        pollfd p = {fd, POLLIN, 0};
        int n = poll(&p, 1, left);
        // An interrupted poll is retried against the same deadline; a timeout (0) or a poll error
        // ends the read as incomplete.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        ssize_t got = read(fd, buf, sizeof buf);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) return false;
        // A read of 0 means the writer closed its end, and it is the only way the read counts as
        // whole.
        if (got == 0) return true;
        bytes->append(buf, size_t(got));
    }
}

// Asks the selection for a format. It returns 0 with a malloc'd buffer in data and its byte count
// in size, or -1 with data null. The write end is closed right after the request, so only the
// other program holds it and its close ends the read.
int Fetch(uint32_t format, void** data, size_t* size) {
    *data = nullptr;
    *size = 0;
    const char* type = MayAsk() ? TypeFor(format) : nullptr;
    int fds[2];
    if (!type || pipe2(fds, O_CLOEXEC) != 0) return -1;
    wl_data_offer_receive(C.selection.offer, type, fds[1]);
    close(fds[1]);
    // EAGAIN leaves the request queued and the read goes on; any other flush failure gives up.
    if (wl_display_flush(W.display) < 0 && errno != EAGAIN) {
        close(fds[0]);
        return -1;
    }
    std::string bytes;
    bool whole = ReadAll(fds[0], &bytes);
    close(fds[0]);
    if (!whole) {
        // The offer is marked silent, so MayAsk turns it down for kSilentOwnerMs instead of every
        // later read stalling for the full timeout.
        C.silentOffer = C.selection.offer;
        C.silentSinceMs = WlNowMs();
        return -1;
    }
    // Text comes as UTF-8 and is held as UTF-16 with its zero unit.
    bool text = format == CF_UNICODETEXT;
    // Room for one UTF-16 unit per UTF-8 byte plus the zero. For example, "héllo" is 6 bytes, so
    // 14 bytes are allocated; it converts to 5 units, and size becomes (5 + 1) × 2 = 12.
    size_t n = text ? (bytes.size() + 1) * sizeof(char16_t) : bytes.size();
    *data = malloc(n ? n : 1);
    if (!*data) return -1;
    if (text) {
        auto* units = static_cast<char16_t*>(*data);
        size_t length = Utf8ToUtf16Units(bytes.data(), bytes.size(), units);
        units[length] = 0;
        n = (length + 1) * sizeof(char16_t);
    } else if (n) {
        memcpy(*data, bytes.data(), n);
    }
    *size = n;
    return 0;
}

// 1 when another program owns the clipboard and its offer lists a type for format.
int Offers(uint32_t format) {
    return Foreign() && TypeFor(format) ? 1 : 0;
}

const ClipboardBackend kWaylandBackend = {"wayland", Publish, Foreign, Fetch, Offers};

// Closing the descriptor ends the reader's read; the erase shifts later transfers down by one.
void CloseTransfer(size_t i) {
    close(C.out[i].fd);
    C.out.erase(C.out.begin() + i);
}

}  // namespace

// Without a data device manager or a seat, no backend is set and the clipboard stays unavailable.
void WlStartClipboard() {
    C = WlClip();
    if (!W.dataManager || !W.seat) return;
    C.device = wl_data_device_manager_get_data_device(W.dataManager, W.seat);
    wl_data_device_add_listener(C.device, &kDeviceListener, nullptr);
    SetClipboardBackend(&kWaylandBackend);
}

void WlStopClipboard() {
    // The backend is unset only if it is still ours.
    if (GetClipboardBackend() == &kWaylandBackend) SetClipboardBackend(nullptr);
    while (!C.out.empty()) CloseTransfer(0);
    for (Offer& o : C.offers) DropOffer(&o);
    DropOffer(&C.selection);
    if (C.source) wl_data_source_destroy(C.source);
    if (C.device) {
        // release tells the compositor as well; older devices can only be destroyed locally.
        if (wl_data_device_get_version(C.device) >= WL_DATA_DEVICE_RELEASE_SINCE_VERSION)
            wl_data_device_release(C.device);
        else
            wl_data_device_destroy(C.device);
    }
    // Returns C to the empty state WlStartClipboard begins from.
    C = WlClip();
}

void WlClipboardPollFds(std::vector<pollfd>* fds) {
    // Adds one POLLOUT entry per transfer, in C.out's order; WlServeClipboard matches them back by
    // that order starting at index first.
    for (const OutTransfer& t : C.out) fds->push_back({t.fd, POLLOUT, 0});
}

void WlServeClipboard(const std::vector<pollfd>& fds, size_t first) {
    uint32_t now = WlNowMs();
    // Transfers that started during this round have no descriptor in fds yet.
    size_t polled = std::min(C.out.size(), fds.size() - first);
    for (size_t i = polled; i-- > 0;) {
        OutTransfer& t = C.out[i];
        short got = fds[first + i].revents;
        if (got & (POLLERR | POLLHUP | POLLNVAL)) {
            CloseTransfer(i);
            continue;
        }
        if (got & POLLOUT) {
            // Writes as much of the rest as the pipe takes now; a short write just advances sent.
            ssize_t n = write(t.fd, t.data.data() + t.sent, t.data.size() - t.sent);
            if (n > 0) {
                t.sent += size_t(n);
                t.lastMs = now;
            } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                CloseTransfer(i);
                continue;
            }
        }
        // A transfer is done when every byte is out (at once for empty data), and stale when no
        // write made progress for kStaleTransferMs. Either way the descriptor is closed, which
        // ends the reader's read.
        if (t.sent == t.data.size() || now - t.lastMs > kStaleTransferMs) CloseTransfer(i);
    }
}
