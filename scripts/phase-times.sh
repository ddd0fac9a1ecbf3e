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
