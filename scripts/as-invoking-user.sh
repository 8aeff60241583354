# Sourced by the top-level scripts. Started through sudo by an ordinary user, the script
# runs again as that user: only package installs need root (scripts/setup asks sudo for
# them), and the program, its build tree and its data folder must belong to the user.
if [ "$(id -u)" -eq 0 ] && [ -n "${SUDO_USER:-}" ] && [ "$SUDO_USER" != root ]; then
  exec runuser -u "$SUDO_USER" -- "$0" "$@"
fi
