# Sourced by the test scripts: pins GStreamer to a folder of its own that holds only the
# plugins the player needs (src/launcher/gstreamer-plugins.txt, the set the portable
# runtime bundles), with a registry file of its own. GStreamer otherwise loads every
# plugin installed on the machine (gstreamer1.0-plugins-bad and the like on most
# desktops), whose libraries the player never uses and which a sanitizer run would then
# check as if they were ours; the user's registry cache is neither read nor written.
#   private_gstreamer FOLDER
private_gstreamer() {
  local dir=$1 list system name
  list="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/src/launcher/gstreamer-plugins.txt"
  system=$(pkg-config --variable=pluginsdir gstreamer-1.0 2>/dev/null || true)
  [ -d "$system" ] || system=/usr/lib/$(gcc -dumpmachine 2>/dev/null || echo x86_64-linux-gnu)/gstreamer-1.0
  rm -rf "$dir"
  mkdir -p "$dir/plugins"
  while read -r name; do
    case $name in '' | '#'*) continue ;; esac
    if [ -f "$system/libgst$name.so" ]; then
      ln -s "$system/libgst$name.so" "$dir/plugins/libgst$name.so"
    else
      echo "private_gstreamer: plugin $name is not installed ($system)" >&2
      return 1
    fi
  done <"$list"
  export GST_PLUGIN_SYSTEM_PATH_1_0="$dir/plugins"
  export GST_PLUGIN_PATH_1_0=""
  export GST_REGISTRY_1_0="$dir/registry.bin"
  unset GST_PLUGIN_SYSTEM_PATH GST_PLUGIN_PATH GST_REGISTRY
}
