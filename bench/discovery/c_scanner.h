#pragma once

/* The discovery benchmark's peer: the same probes as the "+" scan (four
 * ports per address, an HTTP GET on each connection that opens) made by a
 * plain non-blocking connect scanner on epoll, with the same bound on
 * connections in flight and the same time-out. */

#ifdef __cplusplus
extern "C" {
#endif

struct c_scan_result {
    double seconds;
    unsigned long probes;
    unsigned long answered; /* connections that opened and sent something back */
    int peak_in_flight;
};

/* Scans the addresses from `first` to `last` (host byte order, inclusive).
 * Returns 0, or -1 when epoll cannot be set up. */
int c_scan(unsigned first, unsigned last, int max_in_flight, int timeout_ms, struct c_scan_result* result);

#ifdef __cplusplus
}
#endif
