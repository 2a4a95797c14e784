#include "shell/single_instance.hpp"

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "config/app_config.hpp"

namespace tessel::shell {
namespace {

std::string absolute(std::string_view path) {
  if (path.starts_with('/')) return std::string(path);
  std::error_code error;
  const std::filesystem::path working = std::filesystem::current_path(error);
  if (error) return std::string(path);
  return (working / path).string();
}

}  // namespace

std::string instance_id(std::string_view absolute_settings_dir) {
  // 64-bit FNV-1a: stable across builds and runs, which std::hash is not required to be.
  std::uint64_t digest = 0xcbf29ce484222325ULL;
  for (const char byte : absolute_settings_dir) {
    digest ^= static_cast<unsigned char>(byte);
    digest *= 0x100000001b3ULL;
  }
  return fmt::format("{}.Home{:016x}", config::kIdentifier, digest);
}

SingleInstance::SingleInstance(std::string_view settings_dir, bool alone) {
  const std::string id = instance_id(absolute(settings_dir));
  application_ = GObjectRef<GApplication>::adopt(g_application_new(
      id.c_str(), alone ? G_APPLICATION_NON_UNIQUE : G_APPLICATION_DEFAULT_FLAGS));
  g_signal_connect(application_.get(), "activate", G_CALLBACK(&SingleInstance::on_activate), this);
  actions_ = GObjectRef<GSimpleActionGroup>::adopt(g_simple_action_group_new());
}

bool SingleInstance::hand_over_to_running() {
  // The desktop reaches the actions through the registered application; the window keeps its own
  // group, which an application whose registration failed could not stand in for (it lists no
  // actions until it is registered).
  gchar** names = g_action_group_list_actions(G_ACTION_GROUP(actions_.get()));
  for (gchar** name = names; *name != nullptr; ++name) {
    g_action_map_add_action(G_ACTION_MAP(application_.get()),
                            g_action_map_lookup_action(G_ACTION_MAP(actions_.get()), *name));
  }
  g_strfreev(names);
  GError* error = nullptr;
  if (!g_application_register(application_.get(), nullptr, &error)) {
    fmt::print(stderr, "Tessel could not look for another running Tessel: {}\n", error->message);
    g_error_free(error);
    return false;
  }
  if (!g_application_get_is_remote(application_.get())) return false;
  g_application_activate(application_.get());
  if (GDBusConnection* bus = g_application_get_dbus_connection(application_.get())) {
    g_dbus_connection_flush_sync(bus, nullptr, nullptr);
  }
  return true;
}

void SingleInstance::on_activate(GApplication*, gpointer self) {
  auto& instance = *static_cast<SingleInstance*>(self);
  if (instance.show_) instance.show_();
}

}  // namespace tessel::shell
