/* dosint.S - one software interrupt with all registers given and taken.

   void dosint(uint8_t n, regstype *r): loads EAX..EDI, ES and DS from r,
   executes int n, and stores the registers, ES, DS and the flags back.
   The program's own DS and ES come back afterwards, with their 4 GiB
   limits set again (unreal, start.S). The interrupt number
   is written into the instruction, which the jump after the write makes
   the processor fetch anew. */
    .code16
    .text
    .globl dosint
dosint:
    pushal
    pushw %ds
    pushw %es
    movb 40(%esp), %al
    movb %al, .Lint + 1
    jmp .Lfetch
.Lfetch:
    movl 44(%esp), %ebp
    pushl %ebp
    movl 4(%ebp), %ebx
    movl 8(%ebp), %ecx
    movl 12(%ebp), %edx
    movl 16(%ebp), %esi
    movl 20(%ebp), %edi
    movw 24(%ebp), %es
    movl 0(%ebp), %eax
    pushw 26(%ebp)
    popw %ds
.Lint:
    int $0x21
    pushfw
    pushw %ds
    pushw %cs
    popw %ds
    movl 4(%esp), %ebp
    movl %eax, 0(%ebp)
    movl %ebx, 4(%ebp)
    movl %ecx, 8(%ebp)
    movl %edx, 12(%ebp)
    movl %esi, 16(%ebp)
    movl %edi, 20(%ebp)
    movw %es, 24(%ebp)
    popw 26(%ebp)
    popw 28(%ebp)
    calll unreal
    popl %ebp
    popw %es
    popw %ds
    popal
    retl
