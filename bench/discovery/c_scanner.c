/*
 * Scans a range of IPv4 addresses by opening non-blocking TCP connections to four ports per
 * address, sending an HTTP GET once one connects and counting connections that send anything back.
 * One epoll loop starts probes up to the in-flight bound, expires them oldest first by deadline,
 * and handles readiness events. Each probe's index into a calloc'd array is its epoll data, so an
 * event finds its record directly. Figures go into the caller's c_scan_result, which is zeroed
 * first.
 */
#include "c_scanner.h"

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <string.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

enum { PORTS = 4, EVENTS = 1024 };
static const unsigned short ports[PORTS] = {80, 11080, 9529, 8080};

struct probe {
    int fd;        /* -1: free */
    /* 0 until the GET is sent, 1 after it, 2 once a reply has arrived. */
    int sent;      /* the request went out */
    long long deadline_ns;
};

static long long now_ns(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

/* Only called on a probe whose fd is open: it unregisters and closes the socket and frees the
   record. */
static void finish(struct probe* p, int epoll_fd, int* in_flight) {
    epoll_ctl(epoll_fd, EPOLL_CTL_DEL, p->fd, NULL);
    close(p->fd);
    p->fd = -1;
    --*in_flight;
}

int c_scan(unsigned first, unsigned last, int max_in_flight, int timeout_ms, struct c_scan_result* result) {
    const int epoll_fd = epoll_create1(EPOLL_CLOEXEC);
    if (epoll_fd < 0) {
        return -1;
    }
    const unsigned long long total = ((unsigned long long)last - first + 1) * PORTS;
    /* One record per probe, in start order, which is deadline order. */
    struct probe* probes = calloc((size_t)total, sizeof *probes);
    if (probes == NULL) {
        close(epoll_fd);
        return -1;
    }
    unsigned long long oldest = 0; /* the first probe that may still be open */
    unsigned long long next = 0;
    int in_flight = 0;
    memset(result, 0, sizeof *result);
    static const char request[] = "GET / HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    const long long started = now_ns();
    struct epoll_event events[EVENTS];

    while (next < total || in_flight > 0) {
        /* Start what the bound allows. */
        while (next < total && in_flight < max_in_flight) {
            const unsigned address = first + (unsigned)(next / PORTS);
            const unsigned short port = ports[next % PORTS];
            struct probe* p = &probes[next];
            const unsigned long long id = next++;
            p->fd = -1;
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0) {
                /* The probe index is already used, so that address and port get no probe; starting
                   resumes on the next turn. */
                break;
            }
            struct sockaddr_in to;
            memset(&to, 0, sizeof to);
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(address);
            /* Counts connections refused at once too. */
            ++result->probes;
            if (connect(fd, (struct sockaddr*)&to, sizeof to) != 0 && errno != EINPROGRESS) {
                close(fd); /* refused at once */
                continue;
            }
            p->fd = fd;
            p->sent = 0;
            /* With one fixed time-out, deadlines rise in start order, which lets expiry look only
               at the oldest records. */
            p->deadline_ns = now_ns() + (long long)timeout_ms * 1000000LL;
            ++in_flight;
            if (in_flight > result->peak_in_flight) {
                result->peak_in_flight = in_flight;
            }
            struct epoll_event event = {.events = EPOLLOUT | EPOLLIN | EPOLLRDHUP, .data.u64 = id};
            epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &event);
        }
        /* Expire by deadline. */
        const long long now = now_ns();
        /* Skips freed records and closes expired ones, stopping at the first live probe whose
           deadline is still ahead. */
        while (oldest < next && (probes[oldest].fd < 0 || probes[oldest].deadline_ns <= now)) {
            if (probes[oldest].fd >= 0) {
                finish(&probes[oldest], epoll_fd, &in_flight);
            }
            ++oldest;
        }
        int wait_ms = 0;
        /* Sleeps only when no probe can start, and then until the oldest deadline rounded up to
           whole ms (1.2 ms left waits 2 ms), so it wakes after that deadline; otherwise it polls
           without waiting. */
        if (oldest < next && (next >= total || in_flight >= max_in_flight)) {
            const long long left = probes[oldest].deadline_ns - now;
            wait_ms = left <= 0 ? 0 : (int)((left + 999999) / 1000000);
        }
        const int ready = epoll_wait(epoll_fd, events, EVENTS, wait_ms);
        for (int i = 0; i < ready; ++i) {
            struct probe* p = &probes[events[i].data.u64];
            if (p->fd < 0) {
                continue;
            }
            int error = 0;
            socklen_t length = sizeof error;
            /* A failed non-blocking connect (refused, unreachable) shows up here. */
            getsockopt(p->fd, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                finish(p, epoll_fd, &in_flight);
                continue;
            }
            /* The first writable event means the connect finished; after the GET, only reads are
               watched, so writable events stop. */
            if (!p->sent && (events[i].events & EPOLLOUT)) {
                p->sent = 1;
                if (send(p->fd, request, sizeof request - 1, MSG_NOSIGNAL) < 0) {
                    finish(p, epoll_fd, &in_flight);
                    continue;
                }
                struct epoll_event event = {.events = EPOLLIN | EPOLLRDHUP, .data.u64 = events[i].data.u64};
                epoll_ctl(epoll_fd, EPOLL_CTL_MOD, p->fd, &event);
            }
            if (events[i].events & (EPOLLIN | EPOLLRDHUP | EPOLLHUP)) {
                char buffer[4096];
                const ssize_t got = recv(p->fd, buffer, sizeof buffer, 0);
                /* Only the first data after the request counts, so a reply read in several pieces
                   is counted once. */
                if (got > 0 && p->sent == 1) {
                    p->sent = 2;
                    ++result->answered;
                }
                /* End of stream or a real error ends the probe; EAGAIN leaves it waiting for more
                   data or its deadline. */
                if (got == 0 || (got < 0 && errno != EAGAIN)) {
                    finish(p, epoll_fd, &in_flight);
                }
            }
        }
    }
    result->seconds = (double)(now_ns() - started) / 1e9;
    free(probes);
    close(epoll_fd);
    return 0;
}
