#include "shell/small_read_stream.hpp"

#include <algorithm>
#include <cstring>

namespace {

struct SmallReadStream {
  GInputStream parent;
  GBytes* bytes;
  gsize offset;
  gsize read_size;
};

struct SmallReadStreamClass {
  GInputStreamClass parent;
};

void small_read_stream_pollable_init(GPollableInputStreamInterface* interface);

G_DEFINE_TYPE_WITH_CODE(SmallReadStream, small_read_stream, G_TYPE_INPUT_STREAM,
                        G_IMPLEMENT_INTERFACE(G_TYPE_POLLABLE_INPUT_STREAM,
                                              small_read_stream_pollable_init))

gssize read_some(SmallReadStream* stream, void* buffer, gsize count) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(stream->bytes, &size));
  const gsize length = std::min({count, stream->read_size, size - stream->offset});
  if (length > 0) std::memcpy(buffer, data + stream->offset, length);
  stream->offset += length;
  return static_cast<gssize>(length);
}

gssize small_read_stream_read(GInputStream* stream, void* buffer, gsize count, GCancellable*,
                              GError**) {
  return read_some(reinterpret_cast<SmallReadStream*>(stream), buffer, count);
}

gssize small_read_stream_read_nonblocking(GPollableInputStream* stream, void* buffer, gsize count,
                                          GError**) {
  return read_some(reinterpret_cast<SmallReadStream*>(stream), buffer, count);
}

gboolean small_read_stream_can_poll(GPollableInputStream*) { return TRUE; }

gboolean small_read_stream_is_readable(GPollableInputStream*) { return TRUE; }

// Readable at once, so the source is ready as soon as it is attached.
GSource* small_read_stream_create_source(GPollableInputStream* stream, GCancellable* cancellable) {
  GSource* ready = g_timeout_source_new(0);
  GSource* source = g_pollable_source_new_full(stream, ready, cancellable);
  g_source_unref(ready);
  return source;
}

void small_read_stream_pollable_init(GPollableInputStreamInterface* interface) {
  interface->can_poll = small_read_stream_can_poll;
  interface->is_readable = small_read_stream_is_readable;
  interface->create_source = small_read_stream_create_source;
  interface->read_nonblocking = small_read_stream_read_nonblocking;
}

void small_read_stream_finalize(GObject* object) {
  g_bytes_unref(reinterpret_cast<SmallReadStream*>(object)->bytes);
  G_OBJECT_CLASS(small_read_stream_parent_class)->finalize(object);
}

void small_read_stream_class_init(SmallReadStreamClass* type) {
  G_OBJECT_CLASS(type)->finalize = small_read_stream_finalize;
  G_INPUT_STREAM_CLASS(type)->read_fn = small_read_stream_read;
}

void small_read_stream_init(SmallReadStream* stream) {
  stream->bytes = nullptr;
  stream->offset = 0;
  stream->read_size = 1;
}

}  // namespace

namespace tessel::shell {

GInputStream* small_read_stream_new(GBytes* bytes, std::size_t read_size) {
  auto* stream = static_cast<SmallReadStream*>(g_object_new(small_read_stream_get_type(), nullptr));
  stream->bytes = g_bytes_ref(bytes);
  stream->read_size = std::max<std::size_t>(read_size, 1);
  return G_INPUT_STREAM(stream);
}

}  // namespace tessel::shell
