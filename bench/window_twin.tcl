# The main window's widgets built by plain wish: the floor that the program's
# start-up time and idle memory are compared with (window_startup.sh). Same
# widgets, options, fonts, places, icon and key binding; the commands do
# nothing. usage: wish window_twin.tcl ICON.png

set bg_btn #565a5d
set text_btn #eee5d9
set bg_root #2f2f31
set text_box #7dc8ff
set bg_box #222220

proc nothing {args} {}
foreach command {check_btn1 replace2hangul play_sound choose_File set_radio_btn open_folder
                 swich_dog swich_diff swich_top pad_on key_down} {
    interp alias {} $command {} nothing
}

option add *Button.padX 1
option add *Button.padY 1
option add *highlightBackground $bg_root
option add *Radiobutton.highlightBackground $bg_btn
option add *Checkbutton.highlightBackground $bg_btn
for {set n 1} {$n <= 8} {incr n} { option add *pad$n.highlightBackground $bg_btn }
foreach {name family size} {
    TkDefaultFont "Noto Sans CJK JP" -12  TkTextFont "Noto Sans CJK JP" -11
    TkFixedFont "Noto Sans Mono CJK JP" -13  TkMenuFont "Noto Sans CJK JP" -12
    TkHeadingFont "Noto Sans CJK JP" -12  TkCaptionFont "Noto Sans CJK JP" -12
} { font configure $name -family $family -size $size }
wm title . "Tavelio v2.1"
wm geometry . 600x500
wm iconphoto . -default [image create photo -file [lindex $argv 0]]
. configure -background $bg_root

canvas .canvas -width 200 -height 500 -background $bg_btn -borderwidth 0
foreach r {{15 15 185 70} {15 85 185 175} {15 190 185 485}} {
    .canvas create rectangle {*}$r -fill $bg_btn -outline $text_btn
}
place .canvas -x 400 -y 0

frame .frame -background $bg_root
place .frame -x 5 -y 70 -width 395 -height 500
text .frame.box -background $bg_box -foreground $text_box -borderwidth 0 \
    -yscrollcommand ".frame.box_scrollbar set"
scrollbar .frame.box_scrollbar -orient vertical -command ".frame.box yview"
set bar [winfo reqwidth .frame.box_scrollbar]
place .frame.box -x 0 -y 0 -width [expr {395 - $bar}] -height 425
place .frame.box_scrollbar -x [expr {395 - $bar}] -y 0 -width $bar -height 425
entry .box_s -width 27 -background $bg_box -foreground $text_box -borderwidth 0
place .box_s -x 155 -y 12

set check_dog_value 0
set check_diff_value 0
set always_top_value 0
foreach {path text variable command state} {
    .check_box1 自動変換・自動再生 check_dog_value swich_dog disable
    .check_box2 差分のみ変換 check_diff_value swich_diff active
    .check_box3 常に前面に表示 always_top_value swich_top active
} {
    checkbutton $path -text $text -variable $variable -command $command -state $state \
        -background $bg_btn -activebackground $bg_btn -foreground $text_btn \
        -activeforeground $text_btn -selectcolor $bg_box
}
set var 0

foreach {path text command size} {
    .button1 "変換 (c)" "check_btn1; replace2hangul" {-width 8 -height 3}
    .button2 "再生 (v)" play_sound {-width 8 -height 3}
    .button3 "ファイル\n選択" choose_File {-width 8 -height 3}
    .button6 保存先を開く open_folder {-width 22}
} {
    button $path -text [subst -nobackslashes -nocommands $text] -command $command \
        -background $bg_btn -foreground $text_btn -borderwidth 0 {*}$size
}
foreach {path text value} {.r_button4 男 0 .r_button5 女 1 .r_button6 端末 2} {
    radiobutton $path -text $text -variable var -value $value -command set_radio_btn \
        -background $bg_btn -activebackground $bg_btn -foreground $text_btn \
        -activeforeground $text_btn -selectcolor $bg_box -borderwidth 0
}
foreach {n key x y} {1 q 431 210 2 w 510 210 3 e 431 280 4 r 510 280
                     5 a 431 350 6 s 510 350 7 d 431 420 8 f 510 420} {
    button .pad$n -command "pad_on $n" -width 7 -height 3 -background $bg_box \
        -foreground $text_btn -activebackground $text_box -borderwidth 0
    .pad$n configure -text "$n\n($key)"
}

foreach {path x y} {.button1 10 10 .button2 83 10 .button3 325 10 .r_button4 421 32
                    .r_button5 473 32 .r_button6 525 32 .button6 155 40 .check_box1 421 95
                    .check_box2 421 120 .check_box3 421 145} {
    place $path -x $x -y $y
}
foreach {n key x y} {1 q 431 210 2 w 510 210 3 e 431 280 4 r 510 280
                     5 a 431 350 6 s 510 350 7 d 431 420 8 f 510 420} {
    place .pad$n -x $x -y $y
}
foreach {path text x y} {.label1 音声選択 425 5 .label2 モード切替 425 75 .label3 パッド 425 180} {
    label $path -text $text -background $bg_btn -foreground $text_btn
    place $path -x $x -y $y
}

# A help text of the program's help text's length.
.frame.box insert 1.0 [string repeat "・日本語のテキストからハングルの文書と音声を作ります。\n" 22]
bind . <KeyPress> {key_down %k}
