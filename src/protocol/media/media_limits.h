#pragma once

// The one place for the bounds of opening media on a share.
struct TMediaLimits {
    // How long one look at a share (resolving the path, reading one folder,
    // writing the playlist) may take before the open fails: a share that
    // stopped answering hangs such a call, often for good.
    int shareLookTimeoutMs = 10000;
    // Scan threads in the process at once, those stuck in a call to a dead
    // share included (such a thread cannot be stopped). A further open
    // waits for one to end, at most one look time-out, and is refused then.
    int maxShareScans = 4;
};

const TMediaLimits& mediaLimits();
// Tests and benchmarks shorten the time-out; each open reads the limits.
void setMediaLimits(const TMediaLimits& limits);
