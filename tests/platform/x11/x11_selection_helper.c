/* Other X clients for the clipboard tests and benchmark, in plain Xlib:
 *   silent            takes CLIPBOARD and never answers a request (prints "ready")
 *   stall             takes CLIPBOARD, offers UTF8_STRING, and answers it by starting an INCR transfer
 *                     whose pieces never come (prints "ready")
 *   manager PREFIX    a clipboard manager: takes CLIPBOARD_MANAGER, and on SAVE_TARGETS reads the listed
 *                     targets from CLIPBOARD in one MULTIPLE request, writes each to PREFIX.<target>
 *                     (slashes as '_'), answers, and ends (prints "ready" once it waits)
 *   read TARGET N     reads TARGET from CLIPBOARD N times (INCR when the owner sends pieces) and prints
 *                     "<bytes> <median ms> <min ms>"; the last read's bytes go to standard error
 * Exit 0 on success, 1 on failure, 2 on bad usage. Every wait is bounded (10 s). */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static Display* dpy;
static Window win;
static Atom clipboard, incr, targetsAtom, multiple, atomPair, manager, saveTargets;

static double NowMs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

/* Waits for an event of `type` on our window (for PropertyNotify: of `property`, NewValue). */
static int WaitEvent(int type, Atom property, XEvent* ev) {
    double deadline = NowMs() + 10000;
    for (;;) {
        while (XPending(dpy)) {
            XNextEvent(dpy, ev);
            if (ev->type != type) continue;
            if (type == PropertyNotify && (ev->xproperty.window != win || ev->xproperty.atom != property ||
                                           ev->xproperty.state != PropertyNewValue))
                continue;
            return 1;
        }
        int left = (int)(deadline - NowMs());
        if (left <= 0) return 0;
        struct pollfd fd = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&fd, 1, left);
    }
}

/* Reads and deletes a property of our window; returns malloc'ed bytes (items of `format`). */
static unsigned char* TakeProperty(Atom property, Atom* type, int* format, unsigned long* items) {
    unsigned char* data = NULL;
    unsigned long after = 0;
    if (XGetWindowProperty(dpy, win, property, 0, 0x1FFFFFFF, True, AnyPropertyType, type, format, items,
                           &after, &data) != Success)
        return NULL;
    return data;
}

/* Reads an answered property whole, following INCR. Returns malloc'ed bytes and their count. */
static char* ReadAnswer(Atom property, size_t* size) {
    Atom type;
    int format;
    unsigned long items;
    unsigned char* data = TakeProperty(property, &type, &format, &items);
    if (!data && type == None) return NULL;
    if (type != incr) {
        char* copy = malloc(items + 1);
        memcpy(copy, data, items);
        *size = items;
        XFree(data);
        return copy;
    }
    XFree(data);
    size_t have = 0;
    char* all = malloc(1);
    for (;;) {
        XEvent ev;
        if (!WaitEvent(PropertyNotify, property, &ev)) return free(all), NULL;
        data = TakeProperty(property, &type, &format, &items);
        if (items == 0) {
            if (data) XFree(data);
            *size = have;
            return all;
        }
        all = realloc(all, have + items + 1);
        memcpy(all + have, data, items);
        have += items;
        XFree(data);
    }
}

static char* ReadTarget(Atom target, size_t* size) {
    Atom property = XInternAtom(dpy, "HELPER_READ", False);
    XConvertSelection(dpy, clipboard, target, property, win, CurrentTime);
    XEvent ev;
    if (!WaitEvent(SelectionNotify, None, &ev) || ev.xselection.property == None) return NULL;
    return ReadAnswer(property, size);
}

static int CompareDoubles(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static int Read(const char* targetName, int n) {
    Atom target = XInternAtom(dpy, targetName, False);
    double* ms = calloc((size_t)n, sizeof(double));
    size_t size = 0;
    char* data = NULL;
    for (int i = 0; i < n; i++) {
        free(data);
        double start = NowMs();
        data = ReadTarget(target, &size);
        ms[i] = NowMs() - start;
        if (!data) return fprintf(stderr, "no answer for %s\n", targetName), 1;
    }
    qsort(ms, (size_t)n, sizeof(double), CompareDoubles);
    printf("%zu %.3f %.3f\n", size, ms[n / 2], ms[0]);
    fwrite(data, 1, size, stderr);
    return 0;
}

static int Take(Atom selection) {
    XSetSelectionOwner(dpy, selection, win, CurrentTime);
    XSync(dpy, False);
    return XGetSelectionOwner(dpy, selection) == win;
}

static int Silent(void) {
    if (!Take(clipboard)) return 1;
    printf("ready\n");
    fflush(stdout);
    for (;;) pause(); /* the requests stay in the queue, unread and unanswered */
}

static int Stall(void) {
    Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    if (!Take(clipboard)) return 1;
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != SelectionRequest) continue;
        XSelectionRequestEvent r = ev.xselectionrequest;
        if (r.target == targetsAtom) {
            Atom list[] = {targetsAtom, utf8};
            XChangeProperty(dpy, r.requestor, r.property, XA_ATOM, 32, PropModeReplace, (unsigned char*)list,
                            2);
        } else {
            long size = 1 << 20;
            XChangeProperty(dpy, r.requestor, r.property, incr, 32, PropModeReplace, (unsigned char*)&size,
                            1);
        }
        XSelectionEvent reply = {SelectionNotify, 0,        True,       dpy,   r.requestor,
                                 r.selection,     r.target, r.property, r.time};
        XSendEvent(dpy, r.requestor, False, NoEventMask, (XEvent*)&reply);
        XFlush(dpy);
    }
}

/* Saves every target of the SAVE_TARGETS request through one MULTIPLE conversion. */
static int Save(const XSelectionRequestEvent* r, const char* prefix) {
    Atom type;
    int format;
    unsigned long n = 0, after;
    unsigned char* list = NULL;
    XGetWindowProperty(dpy, r->requestor, r->property, 0, 4096, False, XA_ATOM, &type, &format, &n, &after,
                       &list);
    Atom* pairs = calloc(2 * n + 1, sizeof(Atom));
    for (unsigned long i = 0; i < n; i++) {
        char name[32];
        snprintf(name, sizeof name, "HELPER_SAVE_%lu", i);
        pairs[2 * i] = ((Atom*)list)[i];
        pairs[2 * i + 1] = XInternAtom(dpy, name, False);
    }
    Atom pairsProperty = XInternAtom(dpy, "HELPER_PAIRS", False);
    XChangeProperty(dpy, win, pairsProperty, atomPair, 32, PropModeReplace, (unsigned char*)pairs,
                    (int)(2 * n));
    XConvertSelection(dpy, clipboard, multiple, pairsProperty, win, CurrentTime);
    XEvent ev;
    if (!WaitEvent(SelectionNotify, None, &ev) || ev.xselection.property == None) return 1;
    for (unsigned long i = 0; i < n; i++) {
        size_t size = 0;
        char* data = ReadAnswer(pairs[2 * i + 1], &size);
        char* targetName = XGetAtomName(dpy, pairs[2 * i]);
        for (char* p = targetName; *p; p++)
            if (*p == '/') *p = '_';
        char path[4096];
        snprintf(path, sizeof path, "%s.%s", prefix, targetName);
        FILE* f = data ? fopen(path, "wb") : NULL;
        if (f) fwrite(data, 1, size, f), fclose(f);
        XFree(targetName);
        free(data);
    }
    return 0;
}

static int Manage(const char* prefix) {
    if (!Take(manager)) return 1;
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != SelectionRequest || ev.xselectionrequest.target != saveTargets) continue;
        XSelectionRequestEvent r = ev.xselectionrequest;
        int failed = Save(&r, prefix);
        XSelectionEvent reply = {SelectionNotify, 0,           True,     dpy,
                                 r.requestor,     r.selection, r.target, failed ? None : r.property,
                                 r.time};
        XSendEvent(dpy, r.requestor, False, NoEventMask, (XEvent*)&reply);
        XSync(dpy, False);
        return failed;
    }
}

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    dpy = XOpenDisplay(NULL);
    if (!dpy) return fprintf(stderr, "no display\n"), 1;
    win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XSelectInput(dpy, win, PropertyChangeMask);
    clipboard = XInternAtom(dpy, "CLIPBOARD", False);
    incr = XInternAtom(dpy, "INCR", False);
    targetsAtom = XInternAtom(dpy, "TARGETS", False);
    multiple = XInternAtom(dpy, "MULTIPLE", False);
    atomPair = XInternAtom(dpy, "ATOM_PAIR", False);
    manager = XInternAtom(dpy, "CLIPBOARD_MANAGER", False);
    saveTargets = XInternAtom(dpy, "SAVE_TARGETS", False);
    if (!strcmp(argv[1], "silent")) return Silent();
    if (!strcmp(argv[1], "stall")) return Stall();
    if (!strcmp(argv[1], "manager") && argc == 3) return Manage(argv[2]);
    if (!strcmp(argv[1], "read") && argc == 4 && atoi(argv[3]) > 0) return Read(argv[2], atoi(argv[3]));
    return 2;
}
