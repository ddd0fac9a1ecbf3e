# Sourced by the CI scripts: phase <name> <command>... runs the command (in a
# subshell that stops at its first failure, as the scripts do) and, when
# TRX_PHASE_TIMES names a file, appends the phase's name, its seconds and the
# processor seconds it used to it, a failed phase's too, so that .ci/run can end
# with where the time went. On a shared machine the processor seconds over the
# cores are what the phase would take on cores of its own.
phase() {
  local name=$1 start=$SECONDS status=0 errexit= before after cpu
  shift
  [[ $- == *e* ]] && errexit=1
  children_cpu
  before=$cpu
  set +e
  (
    set -e
    "$@"
  )
  status=$?
  [ -n "$errexit" ] && set -e
  children_cpu
  after=$cpu
  if [ -n "${TRX_PHASE_TIMES:-}" ]; then
    printf '%s\t%d\t%d\t%s\n' "$name" $((SECONDS - start)) $((after - before)) \
      "$([ $status -eq 0 ] || echo failed)" >>"$TRX_PHASE_TIMES"
  fi
  return $status
}
# The processor seconds (user and system) of the shell's finished children, into
# cpu: times has to run in this shell, so its lines go through a file.
children_cpu() {
  local file
  file=$(mktemp)
  times >"$file"
  cpu=$(awk 'NR == 2 { n = 0; for (i = 1; i <= 2; ++i) { split($i, p, /[ms]/); n += p[1] * 60 + p[2] } printf "%d", n }' "$file")
  rm -f "$file"
}
# beside <name> <log> <command>...: starts the command in the background at the
# lowest priority, its output into log, so that it runs beside the phases that
# follow; beside_wait waits for it, shows its output and records it as a phase
# of its own, whose seconds are those the script waited for it after the rest.
beside() {
  beside_name=$1
  beside_log=$2
  shift 2
  nice -n 19 "$@" >"$beside_log" 2>&1 &
  beside_pid=$!
  # A script that stops early does not leave it running.
  trap 'kill "$beside_pid" 2>/dev/null || true' EXIT
}
beside_wait() {
  local start=$SECONDS status=0 before after cpu
  children_cpu
  before=$cpu
  wait "$beside_pid" || status=$?
  trap - EXIT
  children_cpu
  after=$cpu
  cat "$beside_log"
  [ $status -eq 0 ] || echo "$beside_name failed (rc $status): its output is in $beside_log" >&2
  if [ -n "${TRX_PHASE_TIMES:-}" ]; then
    printf '%s\t%d\t%d\t%s\n' "$beside_name" $((SECONDS - start)) $((after - before)) \
      "$([ $status -eq 0 ] || echo failed)" >>"$TRX_PHASE_TIMES"
  fi
  return $status
}
