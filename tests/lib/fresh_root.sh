# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# A throw-away Debian system for the package tests: a minbase root made by
# debootstrap from the host's own mirror once, cached, and copied afresh for
# each run, so that nothing is installed on the machine running the tests.
# Needs root (debootstrap, chroot, mount).

fresh_root_cache=${XDG_CACHE_HOME:-$HOME/.cache}/tallyfold

# The binary archives apt on this machine reads, as sources.list lines.
host_apt_sources() {
    # shellcheck disable=SC2016 # apt's own placeholders
    apt-get indextargets --format '$(TARGET_OF) $(REPO_URI) $(RELEASE) $(COMPONENT)' |
        awk '$1 == "deb"' | sort -u
}

# Prints the folder of the pristine root for this machine's release, making it
# first when it is not cached. A half-made root is never taken: the folder gets
# its name only once debootstrap has finished.
fresh_root_pristine() {
    local release arch mirror pristine making
    release=$(. /etc/os-release && echo "$VERSION_CODENAME")
    arch=$(dpkg --print-architecture)
    pristine=$fresh_root_cache/root-$release-$arch
    if [[ ! -d "$pristine" ]]; then
        mirror=$(host_apt_sources | awk -v r="$release" '$3 == r {print $2; exit}')
        [[ -n "$mirror" ]] || mirror=http://deb.debian.org/debian
        making=$(mktemp -d "$fresh_root_cache/making-root.XXXXXX")
        if ! debootstrap --variant=minbase "$release" "$making/root" "$mirror" \
            >"$making/log" 2>&1; then
            tail -n 20 "$making/log" >&2
            rm -rf "$making"
            return 1
        fi
        mv -T "$making/root" "$pristine"
        rm -rf "$making"
    fi
    echo "$pristine"
}

# Copies the pristine root into FOLDER/root and points its apt at the host's
# archives. Downloaded packages are kept in the cache between runs.
fresh_root_make() {
    local folder=$1 pristine
    # One run at a time uses the cache: apt locks the packages' folder, and
    # a second debootstrap would only repeat the first.
    mkdir -p "$fresh_root_cache"
    exec {fresh_root_lock}>"$fresh_root_cache/root.lock"
    flock "$fresh_root_lock"
    pristine=$(fresh_root_pristine) || return 1
    cp -a "$pristine" "$folder/root"
    fresh_root=$folder/root
    host_apt_sources >"$fresh_root/etc/apt/sources.list"
    cp /etc/resolv.conf "$fresh_root/etc/resolv.conf"
    mkdir -p "$fresh_root_cache/apt-archives/partial"
}

# Runs a command inside the root as root: /proc, /dev and the X sockets are
# mounted in a mount namespace of its own, gone when the command ends.
in_root() {
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare --mount --propagation private bash -c '
        root=$1; cache=$2; shift 2
        mount -t proc proc "$root/proc"
        mount --rbind /dev "$root/dev"
        mkdir -p "$root/tmp/.X11-unix"
        [[ -d /tmp/.X11-unix ]] && mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
        mount --bind "$cache/apt-archives" "$root/var/cache/apt/archives"
        exec chroot "$root" "$@"
    ' in_root "$fresh_root" "$fresh_root_cache" "$@"
}

# Runs a command inside the root as USER, with that user's home and nothing
# else of the caller's environment but what is given as NAME=VALUE.
in_root_as() {
    local user=$1
    shift
    in_root setpriv --reuid="$user" --regid="$user" --init-groups \
        env -i PATH=/usr/bin:/bin HOME="/home/$user" LANG=C.UTF-8 "$@"
}
