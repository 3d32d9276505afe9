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

    .data
    .globl oldmouse, mouseranges, olddos, doscalls13
oldmouse:    .long 0
mouseranges: .long -1, -1
olddos:      .long 0
doscalls13:  .long 0
