/* FWYMENU.EXE and REBAGGER.EXE: one segment from offset 0 of the load
   segment (code, read-only data, data, .bss, then the stack). The file is
   the .EXE header that scripts/build-dos writes, then .text to .data. */
ENTRY(_start)
SECTIONS
{
    . = 0;
    .text : { *(.start) *(.text .text.*) }
    .rodata : { *(.rodata .rodata.*) }
    .init_array : { *(.init_array* .ctors*) }
    .data : { *(.data .data.*) }
    __image_end = .;
    .bss : { __bss_start = .; *(.bss .bss.* COMMON) __bss_end = .; }
    . = ALIGN(16);
    __stack_bottom = .;
    . = . + STACK_SIZE;
    __stack_top = .;
    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) }
    ASSERT(SIZEOF(.init_array) == 0, "static constructors are not run")
    ASSERT(__stack_top <= 0xFFF0, "the program does not fit its segment")
}
