#!/usr/bin/env bash
# Builds the page and the host, then starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
source scripts/env.sh

# The first-run administrator's password is never part of the repository, nor of the build's
# files or command lines: it is kept in an untracked file only its owner can read, generated
# once unless one was put there, and the build embeds only a salted hash of it.
password_file=.local/initial-admin-password
# The folder holds that password: other local users may not even list it, also when an earlier
# run or the install step made it with the usual mode.
mkdir -p .local
chmod 700 .local
if [ ! -s "$password_file" ]; then
  (umask 077; openssl rand -base64 18 | tr -d '\n/+=' > "$password_file")
  echo "Generated the first administrator's password (user name: admin) in $password_file"
fi
chmod 600 "$password_file"
echo "The first administrator signs in as admin with the password in $password_file"
page_env=""
[ -n "${QVX_SYNC_ENDPOINT_URL:-}" ] && page_env="QVX_SYNC_ENDPOINT_URL=$QVX_SYNC_ENDPOINT_URL"

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DQVX_BUILD_TESTS=OFF \
  "-DQVX_PAGE_ENV=$page_env" "-DQVX_INITIAL_ADMIN_PASSWORD_FILE=$PWD/$password_file" > /dev/null
ninja -C build/app tarvo-computer-app
exec build/app/tarvo-computer-app
