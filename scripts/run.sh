#!/usr/bin/env bash
# Builds the page and the host, then starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/env.sh

# The first-run administrator's password is never part of the repository: it comes from
# QVX_INITIAL_ADMIN_PASSWORD, or is generated once and kept in an untracked file.
password_file=.local/initial-admin-password
# The folder holds that password: other local users may not even list it, also when an earlier
# run or the install step made it with the usual mode.
mkdir -p .local
chmod 700 .local
if [ -z "${QVX_INITIAL_ADMIN_PASSWORD:-}" ]; then
  if [ ! -s "$password_file" ]; then
    (umask 077; openssl rand -base64 18 | tr -d '\n/+=' > "$password_file")
    echo "Generated the first administrator's password (user name: admin) in $password_file"
  fi
  QVX_INITIAL_ADMIN_PASSWORD=$(cat "$password_file")
  echo "The first administrator signs in as admin with the password in $password_file"
fi
page_env="QVX_INITIAL_ADMIN_PASSWORD=$QVX_INITIAL_ADMIN_PASSWORD"
[ -n "${QVX_SYNC_ENDPOINT_URL:-}" ] && page_env="$page_env;QVX_SYNC_ENDPOINT_URL=$QVX_SYNC_ENDPOINT_URL"

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF \
  "-DQVX_PAGE_ENV=$page_env" > /dev/null
ninja -C build/app tarvo-computer-app
exec build/app/tarvo-computer-app
