/* start.S - start-up of a flat .COM.

   DOS enters at 100h with CS = DS = ES = SS = the program segment prefix.
   In order: refuse machines the program cannot run on (a processor below
   the 386, a V86 memory manager, no FPU), each with one line and status 1
   and nothing else touched; move the stack below the end of the image and
   give the rest of memory back to DOS (so that it can allocate); zero the
   storage that the file leaves out; switch the data segments to 4 GiB
   limits ("unreal" mode), so that plain 32-bit offsets from the program's
   own segment reach all conventional memory and video memory; set the FPU
   to double precision, round to nearest; run the static constructors, the
   platform's checks (dosstart, when linked), then main with no arguments,
   and exit with its result.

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
    test $0x7000, %ax
    jz .Lno386
    /* Protection already on: a V86 monitor runs DOS and owns the
       descriptor tables, so the segment limits cannot be changed. */
    smsw %ax
    test $1, %al
    jnz .Lv86
    /* FPU: after an initialise, the status word reads as 0 and the
       control word as 037Fh. */
    fninit
    movw $0x5a5a, fpuword
    fnstsw fpuword
    cmpw $0, fpuword
    jne .Lnofpu
    fnstcw fpuword
    andw $0x103f, fpuword
    cmpw $0x003f, fpuword
    jne .Lnofpu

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
    mov $0x4c, %ah
    int $0x21

/* unreal: the data segments' limits set to 4 GiB (again), every register
   and the flags kept; called with DS = CS. Protected mode for a moment,
   with interrupts off, to load DS, ES, FS and GS from a descriptor of base
   0 and limit 4 GiB; back in real mode their bases are set again, the
   limits stay. After each service call too (dosint.S): a memory manager
   that moved extended memory inside one may have left 64 KB limits. */
    .globl unreal
unreal:
    pushfw
    pushl %eax
    pushw %bx
    cli
    lgdtl gdtr
    mov %cr0, %eax
    or $1, %al
    mov %eax, %cr0
    jmp 1f
1:  mov $8, %bx
    mov %bx, %ds
    mov %bx, %es
    mov %bx, %fs
    mov %bx, %gs
    and $0xfe, %al
    mov %eax, %cr0
    jmp 2f
2:  mov %cs, %bx
    mov %bx, %ds
    mov %bx, %es
    xor %bx, %bx
    mov %bx, %fs
    mov %bx, %gs
    popw %bx
    popl %eax
    popfw
    retl

.Lno386:
    mov $no386, %dx
    jmp .Lfail
.Lv86:
    mov $v86, %dx
    jmp .Lfail
.Lnofpu:
    mov $nofpu, %dx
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
nomem:  .ascii "Not enough memory to start the program.\r\n$"
    .balign 4
noargs: .long 0
    .balign 8
gdt:    .quad 0
        .quad 0x00cf92000000ffff   /* data: base 0, limit 4 GiB, writable */
    .section .data
gdtr:   .word 15
        .long 0
fpucontrol: .word 0x027f           /* all exceptions masked, 53-bit significand, round to nearest */
fpuword:    .word 0
