echo plain words
echo "a b",c
echo 'single quoted' `back quoted`
echo "" x
echo "glued"tail
echo "a;b"
echo "unterminated
echo
  echo   leading blanks,,,and,commas
 #not a comment
# a comment runs nothing
nosuch 1 2
quit now
verbose
echo one; echo two;;echo three
