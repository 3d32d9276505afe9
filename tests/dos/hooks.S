/* hooks.S - RUNCHECK's interrupt hooks.

   mousehook: a stand-in for a mouse driver with another range: int 33h goes on to the driver (oldmouse), but a reset also
   narrows the range to 0..359 by 0..119 (the pointer stays at the centre),
   as a driver with its own idea of mode 13h might, and forgets the
   ranges set since; functions 7 and 8 keep theirs in mouseranges (x
   from, x to, y from, y to; FFFFh when not set). */
    .code16
    .text
    .globl mousehook
mousehook:
    cmp $7, %ax
    je 7f
    cmp $8, %ax
    je 8f
    test %ax, %ax
    jnz 9f
    pushf
    lcallw *%cs:oldmouse
    push %ax
    push %cx
    push %dx
    movl $-1, %cs:mouseranges
    movl $-1, %cs:mouseranges + 4
    mov $7, %ax
    xor %cx, %cx
    mov $359, %dx
    pushf
    lcallw *%cs:oldmouse
    mov $8, %ax
    xor %cx, %cx
    mov $119, %dx
    pushf
    lcallw *%cs:oldmouse
    pop %dx
    pop %cx
    pop %ax
    iret
7:  mov %cx, %cs:mouseranges
    mov %dx, %cs:mouseranges + 2
    jmp 9f
8:  mov %cx, %cs:mouseranges + 4
    mov %dx, %cs:mouseranges + 6
9:  ljmpw *%cs:oldmouse

/* doshook: int 21h goes on to DOS (olddos); calls made while the BIOS
   says mode 13h is set are counted in doscalls13. No DOS function reads
   the flags it is called with. */
    .globl doshook
doshook:
    push %ds
    push %ax
    mov $0x40, %ax
    mov %ax, %ds
    cmpb $0x13, 0x49
    pop %ax
    pop %ds
    jne 1f
    incl %cs:doscalls13
1:  ljmpw *%cs:olddos

/* timerhook: int 08h, the clock: after the old handler (oldtimer), every
   fourth tick asks the sound card (a Sound Blaster's DSP at 220h, set to
   IRQ5) for an interrupt and counts it in irq5asked. */
    .globl timerhook
timerhook:
    pushf
    lcallw *%cs:oldtimer
    push %ax
    push %cx
    push %dx
    incb %cs:ticks
    testb $3, %cs:ticks
    jnz 2f
    mov $0x22c, %dx
    mov $0x1000, %cx
1:  in %dx, %al             /* bit 7 set: the DSP is not ready for a command */
    test $0x80, %al
    loopnz 1b
    jnz 2f
    mov $0xf2, %al          /* DSP command F2h: raise an interrupt */
    out %al, %dx
    incl %cs:irq5asked
2:  pop %dx
    pop %cx
    pop %ax
    iret

/* irq5hook: int 0Dh as IRQ5: counted in irq5seen, the card (a read of
   22Eh) and the interrupt controller answered. */
    .globl irq5hook
irq5hook:
    push %ax
    push %dx
    mov $0x22e, %dx
    in %dx, %al
    mov $0x20, %al
    out %al, $0x20
    incl %cs:irq5seen
    pop %dx
    pop %ax
    iret

    .data
    .globl oldtimer, irq5asked, irq5seen
oldtimer:    .long 0
irq5asked:   .long 0
irq5seen:    .long 0
ticks:       .byte 0
    .globl oldmouse, mouseranges, olddos, doscalls13
oldmouse:    .long 0
mouseranges: .long -1, -1
olddos:      .long 0
doscalls13:  .long 0
