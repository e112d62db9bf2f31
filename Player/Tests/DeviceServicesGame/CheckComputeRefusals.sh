# The device-services game's compute lines (ComputeRefusals.cs), checked by the scripts that run the game on
# each device (sourced, after PlayerTestFunctions.sh). Its variables begin with "compute_": the calling
# scripts have their own $log, $run and $expected.

# check_compute_refusals LOG RUN RUNS_KERNELS: every hostile thread-group count is refused, on a device that
# runs kernels (RUNS_KERNELS 1) with the message naming the shader, kernel and counts, elsewhere with the
# device's; every overflowing buffer with its message on every device; and the sound dispatch doubles the
# values exactly once where kernels run (a refused dispatch that reached the device would double them again)
# and is refused elsewhere, where the buffer reads back as set (1 to 64) or, on a device without compute
# buffers, as nothing (zeros).
check_compute_refusals() {
    compute_log=$1 compute_run=$2 compute_kernels=$3
    compute_unsupported="[Platform does not support compute shaders]"
    while read -r compute_groups; do
        compute_expected=$compute_unsupported
        [ "$compute_kernels" = 1 ] && compute_expected="[Compute shader 'Doubler': kernel 'CSMain' dispatched with \
$(echo "$compute_groups" | sed 's/ / x /g') thread groups; each count must be 1 to 65535]"
        compute_line="DeviceServices: compute dispatch $compute_groups:"
        grep -qxF "$compute_line $compute_expected" "$compute_log" ||
            fail "$compute_run: $(grep -F "$compute_line" "$compute_log" || echo "no line \"$compute_line\"")"
    done <<COUNTS
-5 1 1
0 1 1
1 -1 1
1 1 0
65536 1 1
1 65536 1
1 1 65536
-2147483648 1 1
2147483647 2147483647 2147483647
COUNTS
    while read -r compute_count compute_stride compute_bytes; do
        compute_line="DeviceServices: compute buffer $compute_count $compute_stride:"
        compute_expected="[ComputeBuffer: $compute_count elements of $compute_stride bytes ($compute_bytes bytes) are \
more than a buffer can hold; no buffer was made]"
        grep -qxF "$compute_line $compute_expected" "$compute_log" ||
            fail "$compute_run: $(grep -F "$compute_line" "$compute_log" || echo "no line \"$compute_line\"")"
    done <<SIZES
2147483647 4 8589934588
1048576 4096 4294967296
4 2147483647 8589934588
65536 65536 4294967296
SIZES
    compute_line="DeviceServices: compute dispatch 64 1 1:"
    compute_expected="$compute_unsupported values (0 0|1 64)"
    [ "$compute_kernels" = 1 ] && compute_expected="values 2 128"
    grep -qxE "$(echo "$compute_line $compute_expected" | sed 's/[][]/\\&/g')" "$compute_log" ||
        fail "$compute_run: the sound dispatch: $(grep -F "$compute_line" "$compute_log"), not $compute_expected"
}
