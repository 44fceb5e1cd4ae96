// SPDX-License-Identifier: GPL-3.0-or-later
// first-frame: the time from a program's start to its window's first drawing.
//
// Usage: first-frame TITLE PROGRAM [ARGUMENT...]
// Starts PROGRAM on $DISPLAY and prints the microseconds from just before its
// exec to the first damage (drawing the X server did) on a top-level window
// named TITLE, then ends the program. A window that is only mapped is not yet
// drawn: this waits for the pixels, as the DAMAGE extension reports them.
// Built by bench.py: cc -O2 first-frame.c -lxcb -lxcb-damage.
#include <poll.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

static int64_t NowMicroseconds(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000 + now.tv_nsec / 1000;
}

static xcb_atom_t Atom(xcb_connection_t* x, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}

// Whether the window's _NET_WM_NAME (UTF-8) or WM_NAME is title.
static int Named(xcb_connection_t* x, xcb_window_t window, xcb_atom_t netName, const char* title)
{
    const xcb_atom_t names[] = {netName, XCB_ATOM_WM_NAME};
    for (size_t k = 0; k < sizeof names / sizeof names[0]; ++k) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            x, xcb_get_property(x, 0, window, names[k], XCB_GET_PROPERTY_TYPE_ANY, 0, 256), NULL);
        if (!reply)
            continue;
        const int length = xcb_get_property_value_length(reply);
        const int same = length == (int)strlen(title) &&
                         memcmp(xcb_get_property_value(reply), title, (size_t)length) == 0;
        free(reply);
        if (same)
            return 1;
    }
    return 0;
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: first-frame TITLE PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const char* title = argv[1];
    xcb_connection_t* x = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(x)) {
        fprintf(stderr, "first-frame: no X display\n");
        return 1;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x, &xcb_damage_id);
    if (!damage || !damage->present) {
        fprintf(stderr, "first-frame: the X server has no DAMAGE extension\n");
        return 1;
    }
    free(xcb_damage_query_version_reply(
        x, xcb_damage_query_version(x, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), NULL));
    const xcb_atom_t netName = Atom(x, "_NET_WM_NAME");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // Told of every top-level window as it is made, before the program starts.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_generic_error_t* error = xcb_request_check(
        x, xcb_change_window_attributes_checked(x, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        fprintf(stderr, "first-frame: cannot watch the root window\n");
        return 1;
    }

    const int64_t start = NowMicroseconds();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[2], argv + 2);
        perror(argv[2]);
        _exit(127);
    }
    if (child < 0) {
        perror("fork");
        return 1;
    }

    int64_t drawn = -1;
    int ended = 0;
    struct pollfd wait = {.fd = xcb_get_file_descriptor(x), .events = POLLIN};
    while (drawn < 0) {
        xcb_generic_event_t* event = xcb_poll_for_event(x);
        if (!event) {
            ended = waitpid(child, NULL, WNOHANG) == child;
            if (ended || xcb_connection_has_error(x) || NowMicroseconds() - start > 60 * 1000000LL)
                break;
            poll(&wait, 1, 100);
            continue;
        }
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            // Watched from its making, so that no drawing comes before the watch;
            // an input-only window draws nothing and the error is dropped.
            const xcb_create_notify_event_t* made = (const xcb_create_notify_event_t*)event;
            if (made->parent == root)
                xcb_damage_create(x, xcb_generate_id(x), made->window,
                                  XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(x);
        } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY) {
            const int64_t at = NowMicroseconds();
            const xcb_damage_notify_event_t* notify = (const xcb_damage_notify_event_t*)event;
            if (Named(x, notify->drawable, netName, title))
                drawn = at;
            else
                xcb_damage_subtract(x, notify->damage, XCB_NONE, XCB_NONE);
            xcb_flush(x);
        }
        free(event);
    }
    if (!ended) {
        kill(child, SIGTERM);
        waitpid(child, NULL, 0);
    }
    xcb_disconnect(x);
    if (drawn < 0) {
        fprintf(stderr, "first-frame: no drawing on a window named \"%s\"\n", title);
        return 1;
    }
    printf("%lld\n", (long long)(drawn - start));
    return 0;
}
