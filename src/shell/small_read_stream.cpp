/*
 * Makes a GLib input stream whose reads are capped at a set size, over bytes that may still be
 * arriving. Both kinds of read go through the free function give, which asks the ComingBytes and
 * moves the position: the blocking read waits and tries again, the other reports that it would
 * block. For the main loop, small_read_stream_create_source builds a source that looks again each
 * time the bytes wake its context. Bytes already complete are wrapped in HeldBytes and take the
 * same path.
 */
#include "shell/small_read_stream.hpp"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace tessel::shell {
namespace {

// Bytes that are all there from the start.
class HeldBytes final : public ComingBytes {
 public:
  explicit HeldBytes(GBytes* bytes) : bytes_(g_bytes_ref(bytes)) {}
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;
  ~HeldBytes() override { g_bytes_unref(bytes_); }

  gssize give(std::size_t given, void* buffer, std::size_t count, GError**) override {
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(bytes_, &size));
    // The test keeps the subtraction from wrapping below zero. With 10 bytes held, 8 given and 5
    // asked for, this is 2; with 10 given it is 0, the end.
    const std::size_t length = given < size ? std::min(count, size - given) : 0;
    // Skipped for no bytes, since an empty GBytes may have a null data pointer.
    if (length > 0) std::memcpy(buffer, data + given, length);
    return static_cast<gssize>(length);
  }
  // Nothing to wait for or announce, as give never answers kNotYet here.
  void wait(std::size_t) override {}
  void wake_on_more(GMainContext*) override {}

 private:
  GBytes* bytes_;
};

}  // namespace
}  // namespace tessel::shell

namespace {

using tessel::shell::ComingBytes;

// The parent comes first, so that a GInputStream pointer and a SmallReadStream pointer to one
// object are interchangeable.
struct SmallReadStream {
  GInputStream parent;
  // Made with placement new in the stream's init and destroyed in its finalize.
  std::shared_ptr<ComingBytes> bytes;
  gsize given;
  gsize read_size;
};

struct SmallReadStreamClass {
  GInputStreamClass parent;
};

void small_read_stream_pollable_init(GPollableInputStreamInterface* interface);

G_DEFINE_TYPE_WITH_CODE(SmallReadStream, small_read_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM,
                                              small_read_stream_pollable_init))

SmallReadStream* as_stream(gpointer stream) { return static_cast<SmallReadStream*>(stream); }

// Only a positive result moves the position, so the end, an error and kNotYet can be met again.
// With 10000 bytes, a read size of 3840 and 8192 asked for each time, the reads give 3840, 3840,
// 2320 and then 0.
gssize give(SmallReadStream* stream, void* buffer, gsize count, GError** error) {
  const gssize got =
      stream->bytes->give(stream->given, buffer, std::min(count, stream->read_size), error);
  if (got > 0) stream->given += static_cast<gsize>(got);
  return got;
}

gssize small_read_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*,
                              GError** error) {
  SmallReadStream* self = as_stream(stream);
  for (;;) {
    const gssize got = give(self, buffer, count, error);
    if (got != ComingBytes::kNotYet) return got;
    self->bytes->wait(self->given);
  }
}

gssize small_read_stream_read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count,
                                          GError** error) {
  const gssize got = give(as_stream(stream), buffer, count, error);
  if (got != ComingBytes::kNotYet) return got;
  // kNotYet is this code's own value; GIO expects -1 with this error, on which its asynchronous
  // read waits for the stream's source.
  g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_WOULD_BLOCK, "the bytes have not come yet");
  return -1;
}

gboolean small_read_stream_can_poll(GPollableInputStream*) { return TRUE; }

// Whether a read would answer now: with bytes, the end or an error.
bool answers_now(SmallReadStream* stream) {
  char probe = 0;
  GError* error = nullptr;
  // Calls the bytes directly with a count of 0, so nothing is consumed and the position stays. A
  // ComingBytes must therefore answer kNotYet even for a count of 0 when its next bytes are
  // missing, or the source would seem ready too early.
  const gssize got = stream->bytes->give(stream->given, &probe, 0, &error);
  if (error != nullptr) g_error_free(error);
  return got != ComingBytes::kNotYet;
}

gboolean small_read_stream_is_readable(GPollableInputStream* stream) {
  return answers_now(as_stream(stream));
}

// A source that is ready once the stream's read would answer; the bytes wake its context as they
// come, and the source then looks again.
struct ComingSource {
  GSource source;
  SmallReadStream* stream;
};

gboolean coming_prepare(GSource* source, gint* timeout) {
  auto* self = reinterpret_cast<ComingSource*>(source);
  // Asks to be woken before looking: bytes that came between a look and a later request would wake
  // nobody, and with no timeout the loop could sleep on.
  self->stream->bytes->wake_on_more(g_source_get_context(source));
  *timeout = -1;
  return answers_now(self->stream);
}

gboolean coming_check(GSource* source) {
  return answers_now(reinterpret_cast<ComingSource*>(source)->stream);
}

gboolean coming_dispatch(GSource*, GSourceFunc callback, gpointer data) {
  // Without a callback the source must stay, because removing it would leave its parent with
  // nothing to signal new bytes.
  return callback != nullptr ? callback(data) : G_SOURCE_CONTINUE;
}

void coming_finalize(GSource* source) {
  g_object_unref(reinterpret_cast<ComingSource*>(source)->stream);
}

GSourceFuncs coming_source_funcs = {coming_prepare,  coming_check, coming_dispatch,
                                    coming_finalize, nullptr,      nullptr};

// As g_pollable_source_new_full, without the dummy callback it gives the child: GLib takes a
// callback closure only on sources of its own kinds.
GSource* small_read_stream_create_source(GPollableInputStream* stream, GCancellable* cancellable) {
  // The outer source carries the caller's callback and becomes ready when a child does. The child
  // holds a reference to the stream, released in coming_finalize.
  GSource* source = g_pollable_source_new(G_OBJECT(stream));
  GSource* ready = g_source_new(&coming_source_funcs, sizeof(ComingSource));
  reinterpret_cast<ComingSource*>(ready)->stream = as_stream(g_object_ref(stream));
  g_source_add_child_source(source, ready);
  g_source_unref(ready);
  // Cancelling also makes the outer source ready, so a waiting reader wakes without new bytes.
  if (cancellable != nullptr) {
    GSource* cancelled = g_cancellable_source_new(cancellable);
    g_source_set_dummy_callback(cancelled);
    g_source_add_child_source(source, cancelled);
    g_source_unref(cancelled);
  }
  return source;
}

void small_read_stream_pollable_init(GPollableInputStreamInterface* interface) {
  interface->can_poll = small_read_stream_can_poll;
  interface->is_readable = small_read_stream_is_readable;
  interface->create_source = small_read_stream_create_source;
  interface->read_nonblocking = small_read_stream_read_nonblocking;
}

void small_read_stream_finalize(GObject* object) {
  // GObject frees the memory without running C++ destructors, so the pointer is destroyed by hand,
  // before the parent's finalize.
  std::destroy_at(&as_stream(object)->bytes);
  G_OBJECT_CLASS(small_read_stream_parent_class)->finalize(object);
}

void small_read_stream_class_init(SmallReadStreamClass* type) {
  G_OBJECT_CLASS(type)->finalize = small_read_stream_finalize;
  G_INPUT_STREAM_CLASS(type)->read_fn = small_read_stream_read;
}

void small_read_stream_init(SmallReadStream* stream) {
  // GObject runs no constructors either, and the assignment in small_read_stream_new needs a live
  // pointer to assign to. It stays null until then, so streams are to be made through that
  // function.
  new (&stream->bytes) std::shared_ptr<ComingBytes>();
  stream->given = 0;
  stream->read_size = 1;
}

}  // namespace

namespace tessel::shell {

GInputStream* small_read_stream_new(std::shared_ptr<ComingBytes> bytes, std::size_t read_size) {
  auto* stream = static_cast<SmallReadStream*>(g_object_new(small_read_stream_get_type(), nullptr));
  stream->bytes = std::move(bytes);
  // A size of 0 would make each read give 0 bytes, which a reader takes for the end.
  stream->read_size = std::max<std::size_t>(read_size, 1);
  return G_INPUT_STREAM(stream);
}

GInputStream* small_read_stream_new(GBytes* bytes, std::size_t read_size) {
  return small_read_stream_new(std::make_shared<HeldBytes>(bytes), read_size);
}

}  // namespace tessel::shell
