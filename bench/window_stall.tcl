# Driven by window_stall.sh: converts FILE in the running program and
# reports the longest pause of its event loop, measured inside the program by
# a 50 ms timer, from the click until two seconds after the job's end; then
# closes the window.
package require Tk
wm withdraw .
lassign $argv pid file
set target ""
for {set i 0} {$i < 200 && $target eq ""} {incr i} {
  foreach name [winfo interps] {
    if {[string match tavelio* $name] && ![catch {send $name pid} p] && $p == $pid} { set target $name }
  }
  if {$target eq ""} { after 50 }
}
if {$target eq ""} { puts stderr "the window did not appear"; exit 1 }

send $target [list proc ::tk_getOpenFile args [list return $file]]
send $target {.button3 invoke}
send $target {
  set ::stall_last [clock milliseconds]; set ::stall_worst 0
  proc ::stall_tick {} {
    set now [clock milliseconds]
    set gap [expr {$now - $::stall_last}]
    if {$gap > $::stall_worst} { set ::stall_worst $gap }
    set ::stall_last $now
    after 50 ::stall_tick
  }
  ::stall_tick
}
send $target {.button1 invoke}
# The job is over when the speech stage has shown its outcome.
while {![string match "*※エラー*" [send $target {.frame.box get 1.0 3.0}]]
       && ![string match "*音声が生成されました*" [send $target {.frame.box get 1.0 3.0}]]} {
  after 100
}
after 2000
puts "longest pause [send $target {set ::stall_worst}] ms"
set closing [clock milliseconds]
catch {send $target {after 10 {destroy .}}}
exit
