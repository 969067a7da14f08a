// A stand-in for the ALSA sequencer's handle calls, where the machine has no /dev/snd/seq:
// enough for a host's MIDI engine to start with no clients and no events.
#include <alsa/asoundlib.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// The state behind every handle: a pipe whose read end is given out for polling, and the next port
// number.
struct stub {
    int pipe[2];
    int ports;
};
static struct stub the;

// Gives every caller the same object, cast to the library's handle type, so that handles opened in
// one process share the pipe and the port counter.
int snd_seq_open(snd_seq_t** h, const char* n, int s, int m)
{
    (void)n;
    (void)s;
    (void)m;
    // Zero, from static storage, means no pipe yet; a later open keeps the one already made.
    if (!the.pipe[0])
        pipe(the.pipe);
    *h = (snd_seq_t*)&the;
    return 0;
}
// Nothing is released, since another handle may still be using the shared object.
int snd_seq_close(snd_seq_t* h)
{
    (void)h;
    return 0;
}
int snd_seq_client_id(snd_seq_t* h)
{
    (void)h;
    return 128;
}
int snd_seq_set_client_name(snd_seq_t* h, const char* n)
{
    (void)h;
    (void)n;
    return 0;
}
int snd_seq_nonblock(snd_seq_t* h, int n)
{
    (void)h;
    (void)n;
    return 0;
}
int snd_seq_alloc_queue(snd_seq_t* h)
{
    (void)h;
    return 0;
}
int snd_seq_alloc_named_queue(snd_seq_t* h, const char* n)
{
    (void)h;
    (void)n;
    return 0;
}
int snd_seq_free_queue(snd_seq_t* h, int q)
{
    (void)h;
    (void)q;
    return 0;
}
int snd_seq_control_queue(snd_seq_t* h, int q, int t, int v, snd_seq_event_t* e)
{
    (void)h;
    (void)q;
    (void)t;
    (void)v;
    (void)e;
    return 0;
}
int snd_seq_create_simple_port(snd_seq_t* h, const char* n, unsigned int c, unsigned int t)
{
    (void)h;
    (void)n;
    (void)c;
    (void)t;
    // Numbers run 0, 1, 2 across all handles; deleting a port does not lower the counter, so its
    // number is not given out again.
    return the.ports++;
}
int snd_seq_delete_simple_port(snd_seq_t* h, int p)
{
    (void)h;
    (void)p;
    return 0;
}
int snd_seq_drain_output(snd_seq_t* h)
{
    (void)h;
    return 0;
}
int snd_seq_drop_input(snd_seq_t* h)
{
    (void)h;
    return 0;
}
int snd_seq_drop_output(snd_seq_t* h)
{
    (void)h;
    return 0;
}
int snd_seq_event_input(snd_seq_t* h, snd_seq_event_t** e)
{
    (void)h;
    *e = NULL;
    // The answer of a non-blocking read with nothing waiting, given whatever mode snd_seq_nonblock
    // was asked for.
    return -EAGAIN;
}
int snd_seq_event_input_pending(snd_seq_t* h, int f)
{
    (void)h;
    (void)f;
    return 0;
}
int snd_seq_event_output(snd_seq_t* h, snd_seq_event_t* e)
{
    (void)h;
    (void)e;
    return 0;
}
int snd_seq_event_output_direct(snd_seq_t* h, snd_seq_event_t* e)
{
    (void)h;
    (void)e;
    return 0;
}
int snd_seq_get_any_client_info(snd_seq_t* h, int c, snd_seq_client_info_t* i)
{
    (void)h;
    (void)c;
    (void)i;
    return -ENOENT;
}
int snd_seq_get_any_port_info(snd_seq_t* h, int c, int p, snd_seq_port_info_t* i)
{
    (void)h;
    (void)c;
    (void)p;
    (void)i;
    return -ENOENT;
}
int snd_seq_get_port_info(snd_seq_t* h, int p, snd_seq_port_info_t* i)
{
    (void)h;
    (void)i;
    // Port p is not looked up: its number and the client, the one snd_seq_client_id returns, are
    // written, and nothing else is filled in.
    snd_seq_port_info_set_port(i, p);
    snd_seq_port_info_set_client(i, 128);
    return 0;
}
int snd_seq_set_port_info(snd_seq_t* h, int p, snd_seq_port_info_t* i)
{
    (void)h;
    (void)p;
    (void)i;
    return 0;
}
int snd_seq_get_queue_status(snd_seq_t* h, int q, snd_seq_queue_status_t* s)
{
    (void)h;
    (void)q;
    (void)s;
    return 0;
}
// The layout through which the library's opaque tempo record is filled: the fields must keep the
// library's order and sizes, since the caller's memory is cast to it.
struct tempo {
    int queue;
    unsigned int tempo;
    int ppq;
    unsigned int skew_value;
    unsigned int skew_base;
    char reserved[24];
};
int snd_seq_get_queue_tempo(snd_seq_t* h, int q, snd_seq_queue_tempo_t* t)
{
    (void)h;
    struct tempo* x = (struct tempo*)t;
    x->queue = q;
    // Microseconds per quarter note: 60,000,000 / 500,000 gives 120 beats a minute.
    x->tempo = 500000;
    x->ppq = 96;
    // The skew is value over base, so equal numbers leave the tempo unchanged.
    x->skew_value = 0x10000;
    x->skew_base = 0x10000;
    return 0;
}
int snd_seq_set_queue_tempo(snd_seq_t* h, int q, snd_seq_queue_tempo_t* t)
{
    (void)h;
    (void)q;
    (void)t;
    return 0;
}
int snd_seq_set_queue_timer(snd_seq_t* h, int q, snd_seq_queue_timer_t* t)
{
    (void)h;
    (void)q;
    (void)t;
    return 0;
}
int snd_seq_poll_descriptors_count(snd_seq_t* h, short e)
{
    (void)h;
    (void)e;
    return 1;
}
int snd_seq_poll_descriptors(snd_seq_t* h, struct pollfd* p, unsigned int s, short e)
{
    (void)h;
    if (s < 1)
        return 0;
    // Nothing here writes to the pipe and its write end stays open, so polling it for input
    // reports neither data nor a hang-up.
    p->fd = the.pipe[0];
    p->events = e;
    p->revents = 0;
    return 1;
}
int snd_seq_query_next_client(snd_seq_t* h, snd_seq_client_info_t* i)
{
    (void)h;
    (void)i;
    // An enumeration ends at its first step, so a caller's loop over clients finds none.
    return -ENOENT;
}
int snd_seq_query_next_port(snd_seq_t* h, snd_seq_port_info_t* i)
{
    (void)h;
    (void)i;
    return -ENOENT;
}
int snd_seq_query_port_subscribers(snd_seq_t* h, snd_seq_query_subscribe_t* s)
{
    (void)h;
    (void)s;
    return -ENOENT;
}
int snd_seq_remove_events(snd_seq_t* h, snd_seq_remove_events_t* r)
{
    (void)h;
    (void)r;
    return 0;
}
int snd_seq_subscribe_port(snd_seq_t* h, snd_seq_port_subscribe_t* s)
{
    (void)h;
    (void)s;
    return 0;
}
int snd_seq_unsubscribe_port(snd_seq_t* h, snd_seq_port_subscribe_t* s)
{
    (void)h;
    (void)s;
    return 0;
}
int snd_seq_sync_output_queue(snd_seq_t* h)
{
    (void)h;
    return 0;
}
