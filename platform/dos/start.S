/* start.S - start-up of a flat .COM, and its way out.

   DOS enters at 100h with CS = DS = ES = SS = the program segment prefix.
   In order: refuse machines the program cannot run on (a processor below
   the 386, a V86 memory manager, no FPU or only a 287), each with one line
   and status 1 and nothing else touched; move the stack below the end of
   the image and give the rest of memory back to DOS (so that it can
   allocate); zero the storage that the file leaves out; take over the
   vectors of the break keys, critical errors and limit faults (below);
   switch the data segments to 4 GiB limits ("unreal" mode), so that plain
   32-bit offsets from the program's own segment reach all conventional
   memory and video memory; set the FPU to double precision, round to
   nearest; run the static constructors, the platform's checks (dosstart,
   when linked), then main with no arguments, and exit with its result
   (exit, crt.cpp, which ends in dosleave).

   The checks up to the 386 test use 8086 instructions only. */
    .code16
    .section .text.start, "ax"
    .globl _start
_start:
    cld
    /* 8086/8088: flags bits 12-15 always read as 1. */
    pushf
    pop %ax
    and $0x0fff, %ax
    push %ax
    popf
    pushf
    pop %ax
    and $0xf000, %ax
    cmp $0xf000, %ax
    je .Lno386
    /* 80286: in real mode, flags bits 12-14 always read as 0. */
    mov $0x7000, %ax
    push %ax
    popf
    pushf
    pop %ax
    /* The test left IF clear (and NT set on a 386): interrupts on again
       (the clock, keyboard and mouse are served only then), NT and IOPL
       clear, before either way on. */
    push $0x0202
    popf
    test $0x7000, %ax
    jz .Lno386
    /* Protection already on: a V86 monitor runs DOS and owns the
       descriptor tables, so the segment limits cannot be changed. */
    smsw %ax
    test $1, %al
    jnz .Lv86
    /* FPU. Its instructions trap to int 7 when CR0.EM is set, as the
       BIOS does where no coprocessor is fitted (and where int 7 may be a
       bare IRET, so that the trap would repeat for ever): EM set means
       none. TS traps them too; no task switch happens in real mode, so
       it is cleared. With no trap possible: after an initialise, the
       status word reads as 0 and the control word as 037Fh; with no
       coprocessor the stores write nothing. */
    smsw %ax
    test $4, %al
    jnz .Lnofpu
    clts
    fninit
    movw $0x5a5a, fpuword
    fnstsw fpuword
    cmpw $0, fpuword
    jne .Lnofpu
    fnstcw fpuword
    andw $0x103f, fpuword
    cmpw $0x003f, fpuword
    jne .Lnofpu
    /* A 287 passes that but lacks fsin, fcos and fprem1. After an
       initialise it compares infinities projectively, +inf equal to
       -inf; a 387 always affinely. */
    flds infinity
    fld %st(0)
    fchs
    fcompp
    fnstsw %ax
    sahf
    je .Lno387

    /* The block DOS gave must hold the image, the zeroed storage and the
       stack; PSP:0002 holds the segment just past it. */
    mov $__stack_top + 15, %bx
    shr $4, %bx
    mov 2, %ax
    mov %cs, %dx
    sub %dx, %ax
    cmp %bx, %ax
    jb .Lnomem
    mov $__stack_top, %sp
    movzwl %sp, %esp
    mov $0x4a, %ah          /* resize the block at ES (the PSP) to BX paragraphs */
    int $0x21

    mov $__bss_start, %di
    mov $__bss_end, %cx
    sub %di, %cx
    xor %al, %al
    rep stosb

    xor %eax, %eax
    mov %cs, %ax
    shl $4, %eax
    add $gdt, %eax
    mov %eax, gdtr + 2
    call hook
    calll unreal

    fninit
    fldcw fpucontrol

    mov $__init_array_start, %esi
3:  cmp $__init_array_end, %esi
    jae 4f
    push %esi
    calll *(%esi)
    pop %esi
    add $4, %esi
    jmp 3b

    /* The platform's own checks, when it has any; the runtime's storage
       is all set up by now. */
4:  .weak dosstart
    mov $dosstart, %eax
    test %eax, %eax
    jz 5f
    calll dosstart

    /* main(0, {null}): the command line is not read, so no argument is
       seen. */
5:  pushl $noargs
    pushl $0
    calll main
    pushl %eax
    calll exit

/* unreal: DS, ES, FS and GS given 4 GiB limits (again); their values,
   every other register and the flags kept. Protected mode for a moment,
   with interrupts off, to load them from a descriptor of base 0 and limit
   4 GiB; back in real mode their old values set the bases again, the
   limits stay. Needed after each service call too (dosint.S), and on a
   limit fault (guard): a memory manager that moved extended memory inside
   one may have left 64 KB limits. SS keeps its 64 KB: it addresses only
   the stack, which lies inside the program's segment (EBP is the frame
   pointer, toolchain.cmake).
   reallimits: the same with 64 KB limits, as real-mode code expects
   them, for the return to DOS. */
    .globl unreal
unreal:
    pushw %bx
    mov $8, %bx
    jmp setlimits
reallimits:
    pushw %bx
    mov $16, %bx
setlimits:
    pushfw
    pushl %eax
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    cli
    lgdtl %cs:gdtr
    mov %cr0, %eax
    or $1, %al
    mov %eax, %cr0
    jmp 1f
1:  mov %bx, %ds
    mov %bx, %es
    mov %bx, %fs
    mov %bx, %gs
    and $0xfe, %al
    mov %eax, %cr0
    jmp 2f
2:  popw %gs
    popw %fs
    popw %es
    popw %ds
    popl %eax
    popfw
    popw %bx
    retl

/* guard: int 0Dh. In real mode that vector is both exception 13, which a
   data access beyond a segment's limit raises (in real mode nothing else
   this program does can raise it), and IRQ5 (a second parallel port or a
   sound card). A handler of some other interrupt that left the limits at
   64 KB makes the program's next 32-bit offset fault here: the limits
   are set again and the IRET retries the instruction, which can then not
   fault the same way. IRQ5 shows as bit 5 of the master interrupt
   controller's in-service register and goes on to the vector's old
   handler. */
guard:
    push %ax
    mov $0x0b, %al          /* OCW3: read the in-service register */
    out %al, $0x20
    in $0x20, %al
    mov %al, %ah
    mov $0x0a, %al          /* and the request register again, the default */
    out %al, $0x20
    test $0x20, %ah
    pop %ax
    jnz 1f
    calll unreal
    iret
1:  ljmpw *%cs:(vectors + 3)

/* Ctrl-C (int 23h) and Ctrl-Break (int 1Bh) are ignored: only the mouse
   ends the programs, and they always restore the screen and free their
   memory. DOS, seeing Ctrl-C, carries on with the call it checked in;
   without the BIOS's call of int 1Bh it never learns of Ctrl-Break. */
ignore:
    iret
/* A critical error (int 24h: a disk not ready, a read fault) fails the
   call, which the program reports, instead of asking the user and maybe
   ending the program behind its back (with its vectors still taken).
   Where DOS allows no failure (AH bit 3), the error is ignored (bit 5),
   else the call is retried: answers that leave the program running. */
failcall:
    mov $3, %al
    test $0x08, %ah
    jnz 1f
    mov $0, %al
    test $0x20, %ah
    jnz 1f
    mov $1, %al
1:  iret

/* hook: each vector of the table pointed at its handler, the old value
   kept beside it. Called with DS = ES = CS. */
hook:
    mov $vectors, %si
1:  mov (%si), %al
    mov $0x35, %ah          /* get the vector in ES:BX */
    int $0x21
    mov %bx, 3(%si)
    mov %es, 5(%si)
    mov 1(%si), %dx
    mov $0x25, %ah          /* set it to DS:DX */
    int $0x21
    add $7, %si
    cmp $vectorsend, %si
    jb 1b
    push %cs
    pop %es
    ret

/* dosleave(status): the end of every run (exit, crt.cpp). The vectors are
   put back and the limits set to 64 KB before DOS gets the machine again;
   no 32-bit offset is used after that. */
    .globl dosleave
dosleave:
    mov 4(%esp), %cl
    mov $vectors, %si
1:  mov (%si), %al
    mov $0x25, %ah
    push %ds
    lds 3(%si), %dx
    int $0x21
    pop %ds
    add $7, %si
    cmp $vectorsend, %si
    jb 1b
    calll reallimits
    mov %cl, %al
    mov $0x4c, %ah
    int $0x21

.Lno386:
    mov $no386, %dx
    jmp .Lfail
.Lv86:
    mov $v86, %dx
    jmp .Lfail
.Lnofpu:
    mov $nofpu, %dx
    jmp .Lfail
.Lno387:
    mov $no387, %dx
    jmp .Lfail
.Lnomem:
    mov $nomem, %dx
.Lfail:
    mov $9, %ah             /* write the $-terminated text at DS:DX */
    int $0x21
    mov $0x4c01, %ax
    int $0x21

    .section .rodata
no386:  .ascii "This program needs a 386 processor or later.\r\n$"
v86:    .ascii "This program needs real mode: start DOS without a memory manager that uses V86 mode.\r\n$"
nofpu:  .ascii "This program needs a maths coprocessor (a 387, or a 486DX or later).\r\n$"
no387:  .ascii "This program needs a 387 maths coprocessor or later: a 287 lacks instructions it uses.\r\n$"
infinity: .long 0x7f800000
nomem:  .ascii "Not enough memory to start the program.\r\n$"
    .balign 4
noargs: .long 0
    .balign 8
gdt:    .quad 0
        .quad 0x00cf92000000ffff   /* data: base 0, limit 4 GiB, writable */
        .quad 0x000092000000ffff   /* data: base 0, limit 64 KB, writable */
    .section .data
gdtr:   .word 23
        .long 0
fpucontrol: .word 0x027f           /* all exceptions masked, 53-bit significand, round to nearest */
fpuword:    .word 0
/* The vectors taken over: number, handler, old value (offset, segment). */
vectors:
    .byte 0x0d
    .word guard
    .long 0
    .byte 0x1b
    .word ignore
    .long 0
    .byte 0x23
    .word ignore
    .long 0
    .byte 0x24
    .word failcall
    .long 0
vectorsend:
