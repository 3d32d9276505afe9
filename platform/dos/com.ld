/* A flat .COM: one 64 KB segment, loaded by DOS at offset 100h after the
   program segment prefix. Code, data and zeroed storage follow one another;
   the stack sits above them. Only the bytes up to the end of the data are
   written to the file. */
OUTPUT_FORMAT("elf32-i386")
ENTRY(_start)
STACKSIZE = 0x5000; /* 20 KB: the deepest chain (play, the frame, turnfind, rotput and its row walk) takes about 14.3 KB by clang's -fstack-usage figures; the rest is for interrupt handlers that run on it */
SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.start))
        *(.text .text.*)
    }
    .rodata : { *(.rodata .rodata.*) }
    .data : {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array .ctors))
        __init_array_end = .;
        *(.data .data.*)
    }
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        . = ALIGN(16);
        __bss_end = .;
    }
    . = . + STACKSIZE;
    __stack_top = .;
    ASSERT(__stack_top <= 0xFFF0, "program, data and stack exceed one 64 KB segment")
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
}
