# The web backend's sources and link options, named relative to this
# folder: for the tree's web build (platform/CMakeLists.txt) and for the
# installed package, which builds a program of one's own for the browser.
# The programs' poll loops return to the browser inside the status read;
# the page starts main itself (ccall) and puts the picture files into the
# file system before that. The page's side of the backend is a JavaScript
# library (WEB_JSLIBRARY), whose wait is the return to the browser.
set(WEB_BACKEND webpc.cpp)
set(WEB_JSLIBRARY webpc.js)
set(WEB_LINK_OPTIONS -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IMPORTS=webwait -sINVOKE_RUN=0
                     -sFORCE_FILESYSTEM=1 -sEXPORTED_RUNTIME_METHODS=ccall,FS)
